#pragma once

// Platform: the Accessibility API (trust, the Dock's accessibility elements).

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core_foundation.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// An accessibility error code (AXError); 0 is kAXErrorSuccess.
using AXError = std::int32_t;

/// AXIsProcessTrusted: whether the process is trusted for Accessibility. Never prompts.
bool ax_is_process_trusted();

/// AXIsProcessTrustedWithOptions with a dictionary of one entry,
/// kAXTrustedCheckOptionPrompt → kCFBooleanTrue or kCFBooleanFalse as `prompt` says
/// (the dictionary is made and released inside). With `prompt` the system shows its
/// permission prompt if the process is not trusted, without waiting for the user.
bool ax_is_process_trusted_with_prompt_option(bool prompt);

/// AXUIElementCreateApplication: the accessibility element of the application with that
/// process id (owned by the caller).
CFRef ax_ui_element_create_application(ProcessId process);

/// AXUIElementCopyAttributeValue: 0 and the value (owned by the caller) stored in `value`,
/// or a nonzero AXError and `value` left empty.
AXError ax_ui_element_copy_attribute_value(const CFObject* element, std::string_view attribute, CFRef& value);

/// AXUIElementSetMessagingTimeout: how long, in seconds (more than 0), a message to the
/// element waits for its application to answer before it fails with kAXErrorCannotComplete.
/// 0 or the AXError.
AXError ax_ui_element_set_messaging_timeout(const CFObject* element, float seconds);

/// AXValueGetTypeID.
CFTypeId ax_value_type_id();

/// AXValueGetValue with kAXValueCGRectType: the rectangle, or none when the value does not
/// hold one.
std::optional<Rect> ax_value_get_rect(const CFObject* value);

}  // namespace gorvath_kelvo::platform
