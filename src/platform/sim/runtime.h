#pragma once

// The simulated run loops, sources and clock, shared by the sim backend's files.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/run_loop.h"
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

/// Retains a source for a container that keeps it.
RunLoopSourceObject* retain(RunLoopSourceObject* source);

/// Runs `task` on the run loop's own thread, the next time the loop runs or waits in a mode
/// that `mode` covers. Safe from any thread, also from inside the loop.
void run_loop_perform(RunLoopObject* run_loop, RunLoopMode mode, std::function<void()> task);

/// Whether the source has been added to the run loop (in any mode).
bool run_loop_has_source(RunLoopObject* run_loop, RunLoopSourceObject* source);

/// The run loops the source is added to now, each retained for the caller (an invalidated
/// source leaves them all, as in CoreFoundation).
std::vector<RunLoop> run_loops_serving(RunLoopSourceObject* source);

/// Runs the calling thread's run loop in the default mode until `done` returns true (asked
/// after every piece of work), the loop is stopped, or the world's clock reaches
/// `deadline` (measured from the world's start). Tests use it to drive the main run loop;
/// with the world's virtual clock, waiting for a timer moves the clock forward instead of
/// sleeping.
void run_loop_run_until(std::chrono::nanoseconds deadline, const std::function<bool()>& done = {});

/// The number of timer firings so far in this process.
long timer_firings();

/// What the system knows about a timer (tests).
struct TimerFacts {
  double interval = 0;   ///< seconds
  double tolerance = 0;  ///< seconds
  bool repeats = false;
  bool valid = false;
  /// Whether a run loop holds it now.
  bool scheduled = false;
  /// When it fires next, on the world's clock.
  std::chrono::nanoseconds fire_at{0};
};
TimerFacts timer_facts(const TimerObject* timer);

/// The timers the main run loop holds now, in the order they were added.
std::vector<TimerFacts> main_run_loop_timers();

/// Fires the process-exit sources watching the process (on the main queue).
void process_exited(ProcessId process);

}  // namespace sim
}  // namespace gorvath_kelvo::platform
