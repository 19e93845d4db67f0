#pragma once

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

/// The number of descriptors this process has open now (entries of /proc/self/fd).
int open_descriptors();

/// The number of threads of this process now (entries of /proc/self/task).
int running_threads();

}  // namespace gorvath_kelvo::testing
