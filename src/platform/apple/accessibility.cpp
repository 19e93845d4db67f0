/*
 * Implements the Accessibility functions of platform/accessibility.h by calling the system AX and
 * CoreFoundation functions directly. The program's opaque CFObject handles are cast to and from
 * the system's reference types with apple::as. Results of Create and Copy calls, which the caller
 * owns, go straight into a CFRef.
 */
#include "platform/accessibility.h"

#include "platform/apple/macos.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

using apple::as;

bool ax_is_process_trusted() { return AXIsProcessTrusted(); }

bool ax_is_process_trusted_with_prompt_option(bool prompt) {
  const void* keys[] = {kAXTrustedCheckOptionPrompt};
  const void* values[] = {prompt ? kCFBooleanTrue : kCFBooleanFalse};
  const CFDictionaryRef options = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1,
                                                     &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  const bool trusted = AXIsProcessTrustedWithOptions(options);
  // CFDictionaryCreate gives null when it cannot allocate, and CFRelease of null crashes, hence
  // the check; the dictionary is released whatever the trust result.
  if (options != nullptr) CFRelease(options);
  return trusted;
}

CFRef ax_ui_element_create_application(ProcessId process) {
  return CFRef(as<CFObject*>(AXUIElementCreateApplication(process)));
}

AXError ax_ui_element_copy_attribute_value(const CFObject* element, std::string_view attribute, CFRef& value) {
  // Cleared first, so a failed call leaves value empty even when it held an object before.
  value.reset();
  const apple::String name(attribute);
  CFTypeRef copied = nullptr;
  const ::AXError error = AXUIElementCopyAttributeValue(as<AXUIElementRef>(element), name.cf(), &copied);
  // copied is only taken on success; on any nonzero AXError value stays empty.
  if (error == kAXErrorSuccess) value = CFRef(as<CFObject*>(copied));
  return error;
}

AXError ax_ui_element_set_messaging_timeout(const CFObject* element, float seconds) {
  return AXUIElementSetMessagingTimeout(as<AXUIElementRef>(element), seconds);
}

CFTypeId ax_value_type_id() { return AXValueGetTypeID(); }

std::optional<Rect> ax_value_get_rect(const CFObject* value) {
  CGRect rect{};
  // AXValueGetValue gives false when the value holds another kind, such as a point or a size, and
  // then there is no rectangle.
  if (!AXValueGetValue(as<AXValueRef>(value), kAXValueTypeCGRect, &rect)) return std::nullopt;
  return Rect{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

}  // namespace gorvath_kelvo::platform
