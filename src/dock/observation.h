#pragma once

// The Dock's observation: which display the Dock is seen on, read from its accessibility
// elements, with a bound on how long the Dock may take to answer.

#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "layout/screen.h"

namespace gorvath_kelvo::dock {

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
/// The caller asked to stop while the Dock was being looked at.
inline constexpr std::string_view kLookStopped = "look at the Dock stopped";

/// How long a bounded look gives the Dock to answer each message, unless the caller has
/// reason to give it more. Each message is given it whole: a Dock that answers each message
/// within it is seen, however many messages a look takes.
inline constexpr std::chrono::milliseconds kAnswerLimit{250};

/// What bounds a look at the Dock: the time each message to its elements is given (its
/// messaging timeout), and a stop flag, looked at before each message, that ends the look.
struct Bound {
  std::chrono::nanoseconds per_message = kAnswerLimit;
  const std::atomic<bool>* stop = nullptr;
};

/// The id of the display the Dock shows on: the one screen of `screens` under the centre
/// of the Dock's single "AXList" child with a usable frame. Failures: `kPermissionRequired`,
/// `kElementNotFound` (no Dock application), `kAccessibilityError` with the AXError's name
/// as the accessibility headers spell it (or "unknown error" outside the published set),
/// `kUnexpectedType` with the two type descriptions (the children are not an array),
/// `kListFrameUnavailable`, `kListOutside`, `kAmbiguousLists`.
///
/// With a `bound`, each message to the Dock's elements gets `per_message` as its messaging
/// timeout, and one that fails having waited that long fails the look with `kDockSilent`;
/// a `stop` found set before a message fails it with `kLookStopped`. So a bounded look ends
/// within its per-message time of a stop, and a Dock that answers each message in time is
/// seen. Without a bound, each message waits as long as the system's default timeout allows.
Result<layout::DisplayId> observed_display(std::span<const layout::Screen> screens,
                                           std::optional<Bound> bound = std::nullopt);

}  // namespace gorvath_kelvo::dock
