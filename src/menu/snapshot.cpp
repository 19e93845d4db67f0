#include "menu/snapshot.h"

#include <algorithm>

#include "dock/dock.h"
#include "layout/active_displays.h"
#include "layout/baseline.h"
#include "platform/display.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

Result<Displays> Displays::read() {
  auto ids = layout::active_display_ids();
  if (!ids) return fail(text::fill(kQueryFailed, {std::to_string(ids.error())}));
  std::sort(ids->begin(), ids->end());

  Displays displays;
  displays.mirrored = std::any_of(ids->begin(), ids->end(), layout::is_mirrored);
  displays.screens = layout::screens_from_ids(*ids);
  displays.separate_spaces = platform::screens_have_separate_spaces();
  auto edge = dock::orientation();
  if (!edge) return fail(std::move(edge.error()));
  displays.edge = *edge;
  return displays;
}

std::optional<std::string_view> Displays::unmet_condition() const {
  const auto unmet = layout::unmet_conditions({mirrored, screens.size(), separate_spaces});
  if (unmet.empty()) return std::nullopt;
  switch (unmet.front()) {
    case layout::Unmet::Mirroring:
      return kMirroringReason;
    case layout::Unmet::OneDisplay:
      return kOneDisplayReason;
    case layout::Unmet::SeparateSpacesOff:
      return kSeparateSpacesReason;
  }
  return std::nullopt;
}

Result<layout::Screen> Displays::target(DisplayId id) const {
  if (auto reason = unmet_condition()) return fail(*reason);
  auto entry = std::find_if(screens.begin(), screens.end(), [id](const layout::Screen& s) { return s.id == id; });
  if (entry == screens.end()) return fail(kDisconnectedReason);
  if (layout::edge_midpoint_shared(screens, *entry, edge)) return fail(kEdgeBlockedReason);
  return *entry;
}

std::optional<DisplayId> Displays::matching_uuid(const Uuid& uuid) const {
  auto pairs = screens | std::views::transform([](const layout::Screen& s) {
                 return std::pair{s.id, display_uuid(s.id)};
               });
  return matching_display(pairs, uuid);
}

bool operator==(const Displays& a, const Displays& b) {
  return a.mirrored == b.mirrored && a.separate_spaces == b.separate_spaces &&
         layout::screens_equal(a.screens, b.screens) && a.edge == b.edge;
}

std::optional<Uuid> display_uuid(DisplayId display) {
  platform::CFRef uuid = platform::display_create_uuid_from_display_id(display);
  if (!uuid) return std::nullopt;
  Uuid bytes = platform::cf_uuid_get_uuid_bytes(uuid.get());
  uuid.reset();
  return bytes;
}

std::string screen_name(std::span<const platform::ScreenRef> screens, DisplayId display) {
  const platform::ScreenObject* match = nullptr;
  for (const auto& screen : screens) {
    platform::CFRef number = platform::screen_device_description_value(screen.get(), "NSScreenNumber");
    if (!number || !platform::ns_object_is_number(number.get())) continue;
    if (platform::ns_number_unsigned_int_value(number.get()) == display) {
      match = screen.get();
      break;
    }
  }
  if (match == nullptr) return "Display " + std::to_string(display);

  std::string name = platform::screen_localized_name(match);
  const auto same = std::count_if(screens.begin(), screens.end(), [&](const platform::ScreenRef& screen) {
    return platform::screen_localized_name(screen.get()) == name;
  });
  if (same >= 2) return name + " (Display " + std::to_string(display) + ")";
  return name;
}

}  // namespace gorvath_kelvo::menu
