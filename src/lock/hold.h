#pragma once

#include <atomic>
#include <span>
#include <stdexcept>

#include "layout/screen.h"
#include "platform/run_loop.h"
#include "text/result.h"

namespace gorvath_kelvo::lock {

/// The abnormal end of a hold: the system gave no run-loop source for the hold's event tap,
/// so the hold cannot run. Not a failure message of the hold but an internal error; thrown
/// by `hold_until` (and so by `hold`) only after everything the hold made has been released
/// and the release descriptor closed. A menu worker ends with it as its abnormal end; the
/// command line reports `what()` as its failure.
class TapSourceUnavailable : public std::runtime_error {
 public:
  TapSourceUnavailable() : std::runtime_error("no run-loop source for the event tap") {}
};

/// Holds the Dock on `locked` until `release` becomes readable (data or end of file): an
/// active event tap for mouse-moved events rewrites every location that `constrained`
/// moves, on the calling thread's run loop, which this runs. Once the tap is up, a true
/// `stop` gives "lock cancelled"; the Dock must then be observed on `locked` ("Dock moved
/// before lock became active", or the observation's message); then the hold is active:
/// `active` is set when given, otherwise "Locked display {}. Release with kill -USR1 {} or
/// Ctrl+C." is written with the process id. Other failures: "cannot monitor release
/// requests", "cannot attach release signal", "permission to filter pointer events
/// required", "event tap disabled; lock released" (the system disabled the tap). `release`
/// is owned by the call and closed on every path; `screens` must outlive it. Throws
/// `TapSourceUnavailable` as described there.
Status hold_until(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                  const std::atomic<bool>& stop, int release, std::atomic<bool>* active);

/// The command line's lock: makes a socket pair, has SIGUSR1, SIGINT, SIGTERM and SIGHUP
/// each write a byte into it (through a duplicate of the signal end that the handler keeps
/// for the life of the process, chained after the handlers already there), holds with
/// `hold_until` and, on success, writes "Released display {}". A socket pair, duplicate or
/// handler the system refuses gives its "{} (os error {})" text, with both ends closed.
Status hold(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
            const std::atomic<bool>& stop);

/// The release descriptor's callout: stops the current thread's run loop. Its arguments are
/// ignored and the callback is not enabled again.
void stop_loop(platform::FileDescriptorObject* object, unsigned long callback_types, void* info);

}  // namespace gorvath_kelvo::lock
