#pragma once

// Platform: Quartz Display Services (display list, bounds, modes, mirroring, UUIDs).

#include <array>
#include <cstdint>

#include "platform/core_foundation.h"
#include "platform/handle.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// CGGetActiveDisplayList: with capacity 0 and no buffer, writes the number of active
/// displays to `count`; otherwise writes up to `capacity` ids in the system's order and
/// their number. Gives 0 or a nonzero CGError.
CGError get_active_display_list(std::uint32_t capacity, DisplayId* ids, std::uint32_t* count);

/// CGDisplayBounds: the display's rectangle in global display coordinates (for a display
/// that is gone, whatever the system answers: an empty rectangle).
Rect display_bounds(DisplayId display);

/// A display mode (CGDisplayModeRef).
struct DisplayModeObject;
/// CGDisplayModeRelease.
void display_mode_release(DisplayModeObject* mode);
using DisplayMode = Owned<DisplayModeObject, display_mode_release>;

/// CGDisplayCopyDisplayMode: the current mode, owned by the caller, or an empty handle.
DisplayMode display_copy_display_mode(DisplayId display);
/// CGDisplayModeGetWidth: width in points.
std::uint64_t display_mode_get_width(const DisplayModeObject* mode);
/// CGDisplayModeGetPixelWidth: width in pixels.
std::uint64_t display_mode_get_pixel_width(const DisplayModeObject* mode);

/// CGDisplayIsBuiltin: nonzero for the computer's built-in panel.
std::uint32_t display_is_builtin(DisplayId display);
/// CGDisplayIsInMirrorSet: nonzero when the display belongs to a mirror set.
std::uint32_t display_is_in_mirror_set(DisplayId display);

/// CGDisplayCreateUUIDFromDisplayID: the display's UUID object (owned by the caller), or an
/// empty reference when it has none.
CFRef display_create_uuid_from_display_id(DisplayId display);
/// CFUUIDGetUUIDBytes: the 16 bytes, byte 0 first.
std::array<std::uint8_t, 16> cf_uuid_get_uuid_bytes(const CFObject* uuid);

}  // namespace gorvath_kelvo::platform
