#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "layout/screen.h"
#include "platform/types.h"

namespace gorvath_kelvo::dock {

/// The Dock's bundle identifier and preferences domain.
inline constexpr std::string_view kDockBundle = "com.apple.dock";

/// The messages of the Dock's orientation.
inline constexpr std::string_view kInvalidOrientation = "invalid Dock orientation preference";
inline constexpr std::string_view kUnknownOrientation = "unknown Dock orientation: {}";

/// The messages of the Dock's observation.
inline constexpr std::string_view kPermissionRequired = "Accessibility permission required for the launching app";
inline constexpr std::string_view kElementNotFound = "element not found";
inline constexpr std::string_view kAccessibilityError = "accessibility error {}";
inline constexpr std::string_view kUnexpectedType = "expected attribute type {} but got {}";
inline constexpr std::string_view kListFrameUnavailable = "Dock list frame unavailable";
inline constexpr std::string_view kListOutside = "Dock list outside independent display bounds";
inline constexpr std::string_view kAmbiguousLists = "ambiguous Dock lists";
/// The Dock did not answer within the time it was given.
inline constexpr std::string_view kDockSilent = "Dock did not answer in time";

/// The Dock's edge from its "orientation" preference: absent → Bottom; "left", "bottom",
/// "right" (exact, case-sensitive); any other text → `kUnknownOrientation` with the text; a
/// value that is not a string → `kInvalidOrientation`.
Result<layout::Edge> orientation();

/// The id of the display the Dock shows on: the one screen of `screens` under the centre
/// of the Dock's single "AXList" child with a usable frame. Failures: `kPermissionRequired`,
/// `kElementNotFound` (no Dock application), `kAccessibilityError` with the AXError's name
/// as the accessibility headers spell it (or "unknown error" outside the published set),
/// `kUnexpectedType` with the two type descriptions (the children are not an array),
/// `kListFrameUnavailable`, `kListOutside`, `kAmbiguousLists`.
///
/// With `within`, the whole observation is given that long: each message to the Dock's
/// elements gets the time that is left as its messaging timeout, and a message that fails
/// once the time is up, or time that is up before a message, fails with `kDockSilent`.
/// Without it, each message waits as long as the system's default timeout allows.
Result<layout::DisplayId> observed_display(std::span<const layout::Screen> screens,
                                           std::optional<std::chrono::nanoseconds> within = std::nullopt);

/// The trust test: whether the process is trusted for Accessibility. Never prompts.
bool is_trusted();

/// Whether the system lets the process post events (CGPreflightPostEventAccess). Granting
/// Accessibility normally grants it too, but a process can be trusted and still refused:
/// its posted events are then dropped. Never prompts.
bool may_post_events();

/// Both of the above: all the system's permission a move of the Dock needs.
bool may_move();

/// Asks the system to show its Accessibility prompt if the process is not yet trusted, and,
/// when it is trusted but may not post events, the prompt for that; does not wait for the
/// user.
void request_accessibility();

/// The process id of the running Dock: that of the first running application with the
/// Dock's bundle identifier (the one `observed_display` reads), unless there is none, it has
/// terminated, or its id is not positive.
std::optional<platform::ProcessId> dock_pid();

}  // namespace gorvath_kelvo::dock
