#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>

namespace gorvath_kelvo::testing {

/// Collects what this process writes to its standard output (descriptor 1) from
/// construction until `text()`, which puts the real standard output back.
class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  /// Ends the capture (once) and gives everything written meanwhile.
  std::string text();

 private:
  int saved_ = -1;
  int file_ = -1;
  std::string text_;
};

/// The number of descriptors this process has open now (entries of /proc/self/fd on Linux,
/// the descriptors fcntl knows on macOS).
int open_descriptors();

/// The ids of this process's threads now (entries of /proc/self/task on Linux, the task's
/// threads on macOS).
std::set<long> thread_ids();

/// The system name of this process's thread `id`; empty once it has gone.
std::string thread_name(long id);

/// How many of this process's threads have the system name `name` now.
int threads_named(const std::string& name);

/// Whether every thread not in `before` has gone. A thread that was just joined can stay
/// listed a moment longer while the system finishes it, so this waits up to 2 seconds for
/// the list to shrink back.
::testing::AssertionResult no_threads_beyond(const std::set<long>& before);

/// Waits until `condition` holds, asking it again and again, for at most `limit`; gives
/// whether it held. For outcomes that another thread brings about.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace gorvath_kelvo::testing
