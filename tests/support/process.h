#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.h"

namespace gorvath_kelvo::testing {

/// What a finished child process left behind.
struct Finished {
  std::string out;
  std::string err;
  /// The exit status, or 128 + the signal number when a signal ended it.
  int status = -1;
  /// The child's process id.
  int pid = -1;
};

/// What a child's standard output is.
enum class StandardOutput {
  Pipe,        ///< a pipe the test reads: `Finished::out`
  ClosedPipe,  ///< a pipe whose reading end is already gone: every write fails with EPIPE
  Closed,      ///< no descriptor 1 at all, as `>&-`
  Full,        ///< /dev/full: every write fails with ENOSPC (Linux only)
  File,        ///< a regular file, `RunOptions::output_file`, made anew
};

/// Whether this system has /dev/full (Linux does, macOS does not), and what a test says
/// when it leaves out the rows that need it.
bool has_full_device();
inline constexpr std::string_view kNoFullDevice =
    "the full device's row needs /dev/full, which only Linux has; the other rows ran";

/// Options for `run_program`.
struct RunOptions {
  /// Extra environment variables (the test's own environment is inherited, less the
  /// simulated desktop's variables unless set here).
  std::map<std::string, std::string> environment;
  /// The child's standard output.
  StandardOutput standard_output = StandardOutput::Pipe;
  /// The file of `StandardOutput::File`.
  std::string output_file = {};
  /// Start the child in this directory (empty: the test's own).
  std::string working_directory = {};
  /// Give up and kill the child after this long.
  std::chrono::milliseconds timeout{20000};
  /// The child may make files of one block (512 bytes) at most (ulimit -f 1): a disk that
  /// fills part way through. A write past that raises SIGXFSZ, whose default action ends the
  /// process: the child must ignore it to see the write fail (EFBIG) instead. The child is
  /// started through /bin/sh for it, so `argv0` cannot go with it.
  bool one_block_files = false;
};

/// Runs `program` with the arguments (argv[0] = program unless `argv0` is given) and
/// collects its output and status.
Finished run_program(const std::string& program, const std::vector<std::string>& arguments,
                     const RunOptions& options = {}, const std::string& argv0 = {});

/// A finished run on the simulated desktop, with what the world logged.
struct ScenarioRun {
  Finished process;
  std::vector<Json> log;

  /// The logged events with that name, in order.
  std::vector<Json> events(std::string_view name) const;
};

/// Runs `program` with the arguments on the scenario file at `scenario_path` (empty: the
/// default desktop), logging to a fresh file, and reads the log back; `environment` adds
/// variables.
ScenarioRun run_on_desktop(const std::string& program, const std::string& scenario_path,
                           const std::vector<std::string>& arguments = {},
                           std::map<std::string, std::string> environment = {});

/// Whether the text is one line of valid UTF-8 without a control character but for its
/// final newline: an error line as the program and its tools write them.
bool one_clean_line(const std::string& text);

/// A unique scratch path for this test (not created), in this run's scratch folder under the
/// temporary folder ($TMPDIR, else /tmp).
std::string scratch_path(const std::string& name);

/// Ends this run's scratch folder: removed with everything in it when the run passed, kept and
/// named on standard error when it failed, so that its files can be read.
void end_scratch(bool passed);

/// Writes text to a file; returns its path.
std::string write_file(const std::string& path, const std::string& text);

/// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace gorvath_kelvo::testing
