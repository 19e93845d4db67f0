#pragma once

#include <atomic>
#include <csignal>
#include <span>
#include <string_view>

#include "base/outcome.h"
#include "layout/screen.h"
#include "platform/posix.h"
#include "platform/run_loop.h"

namespace gorvath_kelvo::lock {

/// The hold's messages.
inline constexpr std::string_view kLockCancelled = "lock cancelled";
inline constexpr std::string_view kDockMovedFirst = "Dock moved before lock became active";
inline constexpr std::string_view kCannotMonitor = "cannot monitor release requests";
inline constexpr std::string_view kCannotAttach = "cannot attach release signal";
inline constexpr std::string_view kTapRefused = "permission to filter pointer events required";
inline constexpr std::string_view kTapDisabled = "event tap disabled; lock released";
/// The text of the abnormal end: the system gave no run-loop source for the hold's tap.
inline constexpr std::string_view kNoTapSource = "no run-loop source for the event tap";

/// The command line's lines about the hold.
inline constexpr std::string_view kLockedLine = "Locked display {}. Release with kill -USR1 {} or Ctrl+C.\n";
inline constexpr std::string_view kReleasedLine = "Released display {}\n";

/// Holds the Dock on `locked` until `release` becomes readable (data or end of file): an
/// active event tap for mouse-moved events rewrites every location that `constrained`
/// moves, on the calling thread's run loop, which this runs. Once the tap is up, a true
/// `stop` gives `kLockCancelled`; the Dock must then be observed on `locked`
/// (`kDockMovedFirst`, or the observation's message); then the hold is active: `active` is
/// set when given, otherwise `kLockedLine` is written with the display and the process id. Ends in success when released; in failure with
/// `kCannotMonitor`, `kCannotAttach`, `kTapRefused`, `kTapDisabled` (the system disabled the
/// tap) or one of the above; and abnormally with `kNoTapSource`, an internal error rather
/// than a message of the hold. `release` is owned by the call and closed on every path,
/// after everything else the hold made; `screens` must outlive it.
Outcome hold_until(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                   const std::atomic<bool>& stop, platform::Descriptor release, std::atomic<bool>* active);

/// The signals that end the command line's lock: SIGUSR1 releases it; SIGINT, SIGTERM and
/// SIGHUP cancel it or, once it is active, release it too.
inline constexpr int kReleaseSignals[] = {SIGUSR1, SIGINT, SIGTERM, SIGHUP};

/// The command line's lock: makes a socket pair, has each of `kReleaseSignals` write a byte
/// into it (through a duplicate of the signal end that the handler keeps for the life of the
/// process, chained after the handlers already there), holds with `hold_until` and, when
/// released, writes `kReleasedLine`. `signalled`, set by those signals before their bytes
/// could be written, counts as a byte already written, so that a release signal between the
/// move and the hold is not lost. A socket pair, duplicate or handler the system refuses
/// ends in failure with its "{} (os error {})" text.
Outcome hold(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
             const std::atomic<bool>& stop, const std::atomic<bool>& signalled);

}  // namespace gorvath_kelvo::lock
