#pragma once

// Platform: CoreFoundation objects (strings, numbers, arrays, UUIDs) and their ownership.

#include <optional>
#include <string>
#include <string_view>

#include "platform/handle.h"

namespace gorvath_kelvo::platform {

/// Any reference-counted CoreFoundation object (strings, numbers, booleans, arrays,
/// accessibility elements and values, UUIDs).
struct CFObject;

/// CFRelease.
void cf_release(CFObject* object);

/// An owned CoreFoundation reference (the create and copy rules).
using CFRef = Owned<CFObject, cf_release>;

/// A CoreFoundation type id (CFTypeID).
using CFTypeId = unsigned long;

/// CFGetTypeID.
CFTypeId cf_get_type_id(const CFObject* object);
/// CFStringGetTypeID.
CFTypeId cf_string_type_id();
/// CFArrayGetTypeID.
CFTypeId cf_array_type_id();
/// CFCopyTypeIDDescription, as UTF-8 (for example "CFArray").
std::string cf_copy_type_id_description(CFTypeId type);

/// The text of a CFString as UTF-8, a U+0000 in it included (CFStringGetBytes with
/// kCFStringEncodingUTF8, into a buffer of CFStringGetMaximumSizeForEncoding); none when it
/// cannot be converted.
std::optional<std::string> cf_string_utf8(const CFObject* string);

/// CFArrayGetCount.
long cf_array_get_count(const CFObject* array);
/// CFArrayGetValueAtIndex: the element, not retained (the get rule); valid while the
/// array is.
CFObject* cf_array_get_value_at_index(const CFObject* array, long index);

}  // namespace gorvath_kelvo::platform
