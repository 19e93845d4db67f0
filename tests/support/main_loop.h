#pragma once

#include <chrono>
#include <functional>

#include "platform/sim/world/world.h"

namespace gorvath_kelvo::testing {

/// Runs the main run loop (the test runs on the main thread) in short turns until `done`
/// gives true, or `limit` of the world's time has passed. Gives `done`'s last answer. For
/// conditions that another thread makes true without waking the main loop.
inline bool run_main_until(const std::function<bool()>& done,
                           std::chrono::nanoseconds limit = std::chrono::seconds(20)) {
  auto& world = platform::sim::World::current();
  const auto deadline = world.elapsed() + limit;
  while (!done()) {
    if (world.elapsed() >= deadline) return done();
    platform::sim::run_loop_run_until(world.elapsed() + std::chrono::milliseconds(2), done);
  }
  return true;
}

/// Runs the main run loop once for the work queued on it by now (the main queue's
/// handlers among it), without waiting for more.
inline void run_main_queue() { platform::sim::run_loop_run_until(platform::sim::World::current().elapsed()); }

}  // namespace gorvath_kelvo::testing
