#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/world.h"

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
inline void run_main_queue() {
  platform::sim::run_loop_run_until(platform::sim::World::current().elapsed());
}

/// The system names of this process's threads now.
inline std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

/// The threads of this process whose system name is `name`.
inline int threads_named(const std::string& name) {
  const auto names = thread_names();
  return static_cast<int>(std::count(names.begin(), names.end(), name));
}

}  // namespace gorvath_kelvo::testing
