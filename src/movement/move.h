#pragma once

// The Dock mover: synthetic pointer pushes at a display's Dock edge until the Dock is there.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "layout/screen.h"
#include "platform/event.h"

namespace gorvath_kelvo::movement {

/// The mover's messages.
inline constexpr std::string_view kEdgeShared = "target edge midpoint is shared";
inline constexpr std::string_view kPermissionRequired = "Accessibility permission required";
/// Trusted for Accessibility, the process may still be refused posting events, and the
/// system would drop every push: the move refuses to start rather than wait for a Dock that
/// never comes. The same refusal during a move (the permission taken away) leaves the
/// pointer where the last accepted push put it; the move then puts it back home.
inline constexpr std::string_view kPostingRefused = "permission to post pointer events required";
inline constexpr std::string_view kNoEventSource = "cannot create event source";
inline constexpr std::string_view kCannotReadPointer = "cannot read pointer";
inline constexpr std::string_view kMoveCancelled = "move cancelled";
inline constexpr std::string_view kTimedOut = "timed out waiting for observed Dock";
inline constexpr std::string_view kCancelledByPointer = "cancelled by pointer input";
inline constexpr std::string_view kNoPointerEvent = "cannot create pointer event";
inline constexpr std::string_view kRetained = "cancelled by pointer input; retained {} (last requested {})";
inline constexpr std::string_view kRestoreFailed = "pointer restore failed: {}";
inline constexpr std::string_view kUnexpectedFinalPointer = "unexpected final pointer: {}";

/// The mover's progress lines.
inline constexpr std::string_view kAlreadyThereLine = "Dock already on display {}\n";
inline constexpr std::string_view kRestoredLine = "Pointer restored: {} -> {}\n";
inline constexpr std::string_view kMovedLine = "Dock moved to display {} in {}\n";

/// The pointer's current position, read from an empty event made from `source`; fails
/// with `kCannotReadPointer` when no event can be made.
Result<layout::Point> read_pointer(platform::EventSourceObject* source);

/// The event of one step of a move: where it places the pointer and the outward movement
/// it claims.
struct StepEvent {
  layout::Point position;
  std::int64_t delta_x = 0;
  std::int64_t delta_y = 0;
};

/// The event of step `step` (from 0) towards the `edge` of a display with these bounds:
/// 12, 8, 4 and 1 points inside the edge for steps 0 to 3, then on the display's outermost
/// row or column (x = t.x for Left; t.x + t.w − 1 for Right; t.y + t.h − 1 for Bottom),
/// centred along the edge (halves as size * 0.5), with a delta of 4 points out through it.
StepEvent step_event(const layout::Rect& target, layout::Edge edge, int step);

/// Whether a pointer reading is at a position: less than 1 point off in x and in y. A NaN
/// difference is not at the position.
bool at_position(layout::Point reading, layout::Point position);

/// Where a move's progress lines go, each whole with its newline, at the moment it
/// happens. The caller decides where they are written.
using Progress = std::function<void(std::string_view line)>;

/// Moves the Dock to `target` by posting mouse-moved events at its `edge`, 30 ms apart,
/// until the Dock is observed there; then warps the pointer back home. Gives up after 2 s
/// (`kTimedOut`), when the user moves the pointer (`kCancelledByPointer`), or when `stop` is
/// set (`kMoveCancelled`; read before the first step, between the messages of each look at
/// the Dock, each given `dock::kAnswerLimit`, and after each look). A pointer away from the
/// last push while posting is refused is the system's doing, not the user's (it dropped the
/// push): the move then ends with `kPostingRefused` and puts the pointer back home, as it
/// does when it runs out of time with posting refused. Tells `progress` `kAlreadyThereLine`,
/// `kRestoredLine` and `kMovedLine` as they happen (points in debug form, the time elapsed
/// with its unit); what becomes of a line does not change the outcome. The other failures:
/// `kEdgeShared`, `kPermissionRequired`, `kPostingRefused` before the first push,
/// `kNoEventSource`, `kCannotReadPointer`, `kNoPointerEvent`, and, while putting the pointer
/// back, `kRetained` when the user holds it elsewhere, `kRestoreFailed` and
/// `kUnexpectedFinalPointer`. Blocks the calling thread; the event source is released on
/// every path.
Status move_to(std::span<const layout::Screen> screens, const layout::Screen& target, layout::Edge edge,
               const std::atomic<bool>& stop, const Progress& progress);

}  // namespace gorvath_kelvo::movement
