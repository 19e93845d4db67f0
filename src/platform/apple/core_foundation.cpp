#include "platform/core_foundation.h"

#include "platform/apple/macos.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

using apple::as;

void cf_release(CFObject* object) { CFRelease(object); }

CFTypeId cf_get_type_id(const CFObject* object) { return CFGetTypeID(object); }

CFTypeId cf_string_type_id() { return CFStringGetTypeID(); }

CFTypeId cf_array_type_id() { return CFArrayGetTypeID(); }

std::string cf_copy_type_id_description(CFTypeId type) {
  const CFStringRef description = CFCopyTypeIDDescription(type);
  std::string text = apple::utf8(description).value_or("");
  if (description != nullptr) CFRelease(description);
  return text;
}

std::optional<std::string> cf_string_utf8(const CFObject* string) { return apple::utf8(as<CFStringRef>(string)); }

long cf_array_get_count(const CFObject* array) { return CFArrayGetCount(as<CFArrayRef>(array)); }

CFObject* cf_array_get_value_at_index(const CFObject* array, long index) {
  return as<CFObject*>(CFArrayGetValueAtIndex(as<CFArrayRef>(array), index));
}

}  // namespace gorvath_kelvo::platform
