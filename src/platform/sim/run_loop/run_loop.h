#pragma once

// The simulated run loops, sources and clock, shared by the sim backend's files.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/run_loop.h"
#include "platform/sim/world/world.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

struct TimerObject;

/// A run-loop source of the simulated system. Reference-counted like every CF object.
struct RunLoopSourceObject {
  std::atomic<long> references{1};
  virtual ~RunLoopSourceObject() = default;
  /// The descriptor the run loop polls for readability on the source's behalf, or -1.
  virtual int watched_descriptor() { return -1; }
  /// Called on the run loop's thread when the watched descriptor is readable.
  virtual void descriptor_readable() {}
};

namespace sim {

/// CFRunLoopGetMain: the main thread's run loop, borrowed; valid for the life of the
/// process.
RunLoopObject* run_loop_get_main();

/// A reference to a run loop of the simulated system, for the system's own bookkeeping.
RunLoopObject* retain(RunLoopObject* run_loop);
void release(RunLoopObject* run_loop);
using RunLoopRef = Owned<RunLoopObject, release>;

/// Retains a source for a container that keeps it.
RunLoopSourceObject* retain(RunLoopSourceObject* source);

/// Runs `task` on the run loop's own thread, the next time the loop runs or waits. Safe
/// from any thread, also from inside the loop.
void run_loop_perform(RunLoopObject* run_loop, std::function<void()> task);

/// Runs the calling thread's loop for `duration` in the event-tracking mode, as AppKit runs
/// the main thread's while the user holds a menu open: what was added to the common modes
/// runs, what was added to the default mode alone waits until it ends.
void run_tracking(std::chrono::nanoseconds duration);

/// Whether the source has been added to the run loop (in any mode).
bool run_loop_has_source(RunLoopObject* run_loop, RunLoopSourceObject* source);

/// The run loops the source is added to now, each retained for the caller (an invalidated
/// source leaves them all, as in CoreFoundation).
std::vector<RunLoopRef> run_loops_serving(RunLoopSourceObject* source);

}  // namespace sim
}  // namespace gorvath_kelvo::platform
