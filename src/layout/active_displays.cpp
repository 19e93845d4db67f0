#include "layout/active_displays.h"

#include <algorithm>

#include "platform/display.h"

namespace gorvath_kelvo::layout {

std::expected<std::vector<DisplayId>, platform::CGError> active_display_ids() {
  std::uint32_t count = 0;
  if (auto error = platform::get_active_display_list(0, nullptr, &count); error != 0) {
    return std::unexpected(error);
  }
  std::vector<DisplayId> ids(count, 0);
  std::uint32_t written = 0;
  if (auto error = platform::get_active_display_list(count, ids.data(), &written); error != 0) {
    return std::unexpected(error);
  }
  ids.resize(std::min(written, count));
  return ids;
}

std::vector<Screen> screens_from_ids(const std::vector<DisplayId>& ids) {
  std::vector<Screen> screens;
  screens.reserve(ids.size());
  for (DisplayId id : ids) screens.push_back(Screen{id, platform::display_bounds(id)});
  return screens;
}

std::optional<double> display_scale(DisplayId display) {
  platform::DisplayMode mode = platform::display_copy_display_mode(display);
  if (!mode) return std::nullopt;
  std::optional<double> scale;
  if (std::uint64_t points = platform::display_mode_get_width(mode.get()); points != 0) {
    scale = static_cast<double>(platform::display_mode_get_pixel_width(mode.get())) / static_cast<double>(points);
  }
  mode.reset();
  return scale;
}

bool is_builtin(DisplayId display) { return platform::display_is_builtin(display) != 0; }

bool is_mirrored(DisplayId display) { return platform::display_is_in_mirror_set(display) != 0; }

}  // namespace gorvath_kelvo::layout
