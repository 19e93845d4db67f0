#pragma once

// `Displays`: one snapshot of the displays and of what decides whether the Dock can be pinned.

#include <array>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "dock/desktop.h"
#include "layout/screen.h"
#include "platform/appkit.h"
#include "platform/types.h"

namespace gorvath_kelvo::menu {

using layout::DisplayId;

/// The identity of a physical display: the 16 bytes of its display UUID, byte 0 first.
using Uuid = std::array<std::uint8_t, 16>;

/// One snapshot of everything that decides whether the Dock can be pinned: the one reading
/// of the desktop (`dock::Desktop`) with its displays sorted by id ascending, each with its
/// mirrored flag. A plain value that owns its lists.
struct Displays : dock::Desktop {
  /// Takes a snapshot from one reading of the desktop (`dock::read_desktop`), its displays
  /// sorted by id. Fails with `kQueryFailed` with the system's nonzero error code as a signed
  /// decimal, or with the Dock orientation's own message. Never fails because of an
  /// individual display.
  static Result<Displays> read();

  /// The first condition under which the Dock cannot be pinned at all (`layout::Unmet`), as
  /// the sentence the menu shows: `kMirroringReason`, `kOneDisplayReason` or
  /// `kSeparateSpacesReason`; none when the displays allow a pin.
  std::optional<std::string_view> unmet_condition() const;

  /// A copy of the display with id `id` (the first such entry) to pin to, or the first
  /// reason that applies, in this order: the unmet condition, `kDisconnectedReason`,
  /// `kEdgeBlockedReason`.
  Result<layout::Screen> target(DisplayId id) const;

  /// The id of the only display of `screens` whose UUID is `uuid`, asking the system for
  /// the displays' UUIDs in list order only as far as needed; none when no display or
  /// more than one carries it.
  std::optional<DisplayId> matching_uuid(const Uuid& uuid) const;

  /// Equal whether any display is mirrored, `separate_spaces` and `edge`, and `screens`
  /// equal by `layout::screens_equal`.
  friend bool operator==(const Displays& a, const Displays& b);
};

/// The display's UUID; none when the system gives the display none.
std::optional<Uuid> display_uuid(DisplayId display);

/// The id of the only pair whose UUID is present and equal to `uuid`, walking `pairs` (of
/// display id and optional UUID) in order; none when no pair or more than one carries it.
/// The walk stops at the second match, so the UUIDs of a lazy range are produced only as
/// far as needed. A pair without a UUID never matches.
template <std::ranges::input_range Pairs>
std::optional<DisplayId> matching_display(Pairs&& pairs, const Uuid& uuid) {
  std::optional<DisplayId> found;
  for (auto&& pair : pairs) {
    const auto& [id, candidate] = pair;
    if (!candidate || *candidate != uuid) continue;
    if (found) return std::nullopt;
    found = id;
  }
  return found;
}

/// The name under which the menu lists a display: the localized name of the first screen
/// whose "NSScreenNumber" is an NSNumber equal to `display` (screens whose number is
/// missing or not an NSNumber are skipped), followed by " (Display {id})" when two or more
/// screens of the list carry exactly that name (`kSharedName`); "Display {id}"
/// (`kUnnamedDisplay`) when no screen matches.
std::string screen_name(std::span<const platform::ScreenRef> screens, DisplayId display);

}  // namespace gorvath_kelvo::menu
