/*
 * Turns one reading of the desktop into a `Displays` snapshot sorted by display id, then answers
 * from it whether and where the Dock may be pinned and which display carries a UUID. `read` builds
 * the snapshot that `unmet_condition`, `target` and `matching_uuid` query. `display_uuid` and
 * `screen_name` ask the system directly and release what it hands out.
 */
#include "menu/snapshot.h"

#include <algorithm>
#include <utility>

#include "dock/desktop.h"
#include "layout/baseline.h"
#include "menu/texts.h"
#include "platform/display.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

Result<Displays> Displays::read() {
  auto desktop = dock::read_desktop();
  if (!desktop) return fail(desktop.error().message_for(kQueryFailed));
  // Sorted by id, each display keeping its own mirrored flag.
  std::vector<std::size_t> order(desktop->screens.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return desktop->screens[a].id < desktop->screens[b].id; });
  Displays displays;
  displays.separate_spaces = desktop->separate_spaces;
  displays.edge = desktop->edge;
  for (std::size_t i : order) {
    displays.screens.push_back(desktop->screens[i]);
    displays.mirrored.push_back(desktop->mirrored[i]);
  }
  return displays;
}

std::optional<std::string_view> Displays::unmet_condition() const {
  const auto unmet = layout::unmet_conditions(baseline());
  if (unmet.empty()) return std::nullopt;
  // Only the first unmet condition is shown, in the order `layout::unmet_conditions` lists them.
  switch (unmet.front()) {
    case layout::Unmet::Mirroring: return kMirroringReason;
    case layout::Unmet::OneDisplay: return kOneDisplayReason;
    case layout::Unmet::SeparateSpacesOff: return kSeparateSpacesReason;
  }
  return std::nullopt;
}

Result<layout::Screen> Displays::target(DisplayId id) const {
  if (auto reason = unmet_condition()) return fail(*reason);
  const layout::Screen* entry = layout::screen_with_id(screens, id);
  if (entry == nullptr) return fail(kDisconnectedReason);
  if (layout::edge_midpoint_shared(screens, *entry, edge)) return fail(kEdgeBlockedReason);
  return *entry;
}

std::optional<DisplayId> Displays::matching_uuid(const Uuid& uuid) const {
  // A lazy view: `matching_display` stops at the second match, so the system is asked for UUIDs
  // only up to there.
  auto pairs = screens | std::views::transform([](const layout::Screen& s) {
                 return std::pair{s.id, display_uuid(s.id)};
               });
  return matching_display(pairs, uuid);
}

bool operator==(const Displays& a, const Displays& b) {
  // Compares whether any display is mirrored, not the flags one by one, so snapshots mirroring
  // different displays still compare equal.
  return a.any_mirrored() == b.any_mirrored() && a.separate_spaces == b.separate_spaces &&
         layout::screens_equal(a.screens, b.screens) && a.edge == b.edge;
}

std::optional<Uuid> display_uuid(DisplayId display) {
  platform::CFRef uuid = platform::display_create_uuid_from_display_id(display);
  if (!uuid) return std::nullopt;
  Uuid bytes = platform::cf_uuid_get_uuid_bytes(uuid.get());
  // The bytes are copied out first, so releasing the system's UUID object here leaves the result
  // intact.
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
  if (match == nullptr) return text::fill(kUnnamedDisplay, {std::to_string(display)});

  std::string name = platform::screen_localized_name(match);
  // Counts over every screen, including those skipped above for a missing or non-numeric number.
  // Names are compared exactly, so names that differ only in case are not shared.
  const auto same = std::count_if(screens.begin(), screens.end(), [&](const platform::ScreenRef& screen) {
    return platform::screen_localized_name(screen.get()) == name;
  });
  if (same >= 2) return text::fill(kSharedName, {name, std::to_string(display)});
  return name;
}

}  // namespace gorvath_kelvo::menu
