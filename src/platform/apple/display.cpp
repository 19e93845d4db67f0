#include "platform/display.h"

#include "platform/apple/macos.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

using apple::as;

CGError get_active_display_list(std::uint32_t capacity, DisplayId* ids, std::uint32_t* count) {
  return CGGetActiveDisplayList(capacity, ids, count);
}

Rect display_bounds(DisplayId display) {
  const CGRect bounds = CGDisplayBounds(display);
  return Rect{bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height};
}

void display_mode_release(DisplayModeObject* mode) { CGDisplayModeRelease(as<CGDisplayModeRef>(mode)); }

DisplayMode display_copy_display_mode(DisplayId display) {
  return DisplayMode(as<DisplayModeObject*>(CGDisplayCopyDisplayMode(display)));
}

std::uint64_t display_mode_get_width(const DisplayModeObject* mode) {
  return CGDisplayModeGetWidth(as<CGDisplayModeRef>(mode));
}

std::uint64_t display_mode_get_pixel_width(const DisplayModeObject* mode) {
  return CGDisplayModeGetPixelWidth(as<CGDisplayModeRef>(mode));
}

std::uint32_t display_is_builtin(DisplayId display) { return CGDisplayIsBuiltin(display); }

std::uint32_t display_is_in_mirror_set(DisplayId display) { return CGDisplayIsInMirrorSet(display); }

CFRef display_create_uuid_from_display_id(DisplayId display) {
  return CFRef(as<CFObject*>(CGDisplayCreateUUIDFromDisplayID(display)));
}

std::array<std::uint8_t, 16> cf_uuid_get_uuid_bytes(const CFObject* uuid) {
  const CFUUIDBytes b = CFUUIDGetUUIDBytes(as<CFUUIDRef>(uuid));
  return {b.byte0, b.byte1, b.byte2,  b.byte3,  b.byte4,  b.byte5,  b.byte6,  b.byte7,
          b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13, b.byte14, b.byte15};
}

}  // namespace gorvath_kelvo::platform
