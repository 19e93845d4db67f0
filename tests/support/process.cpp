/*
 * Runs child programs for tests and keeps the run's scratch files. run_program spawns the child
 * with the chosen standard output, standard error on a pipe, standard input on /dev/null and
 * default signal handling. It reads the pipes with poll until both close, kills the child at the
 * timeout, and reaps it. run_on_desktop adds the simulated desktop's log and scenario variables
 * and parses the log back one JSON line at a time. scratch_path gives numbered paths in one
 * temporary folder made on first use, and end_scratch removes or keeps that folder by the run's
 * result.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/posix/shared.h"

extern char** environ;

namespace gorvath_kelvo::testing {

bool has_full_device() { return ::access("/dev/full", F_OK) == 0; }

Finished run_program(const std::string& program, const std::vector<std::string>& arguments, const RunOptions& options,
                     const std::string& argv0) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // The simulated desktop's variables are dropped from the inherited environment, so a child
    // sees only those that options.environment sets.
    if (entry.starts_with("GORVATH_KELVO_SIM_")) continue;
    env_strings.push_back(entry);
  }
  for (const auto& [key, value] : options.environment) env_strings.push_back(key + "=" + value);
  std::vector<char*> envp;
  // envp and argv point into env_strings and arg_strings, which must not change until posix_spawn
  // has run.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> arg_strings{argv0.empty() ? program : argv0};
  std::string path = program;
  if (options.one_block_files) {
    if (!argv0.empty()) throw std::logic_error("a file size limit cannot go with another argv[0]");
    path = "/bin/sh";
    // The shell limits file size and then execs the program in its own place, so the pid stays the
    // program's. With arguments a and b this runs /bin/sh -c <script> program a b, where $0 is
    // program and $@ is a b.
    arg_strings = {path, "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", program};
  }
  arg_strings.insert(arg_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out_pipe[2];
  int err_pipe[2];
  if (platform::posix::pipe_close_on_exec(out_pipe, false) != 0 ||
      platform::posix::pipe_close_on_exec(err_pipe, false) != 0)
    throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (options.standard_output) {
    case StandardOutput::Pipe:
    case StandardOutput::ClosedPipe: posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1); break;
    case StandardOutput::Closed: posix_spawn_file_actions_addclose(&actions, 1); break;
    case StandardOutput::File:
      posix_spawn_file_actions_addopen(&actions, 1, options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case StandardOutput::Full:
#if defined(__linux__)
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
#else
      throw std::runtime_error("this system has no /dev/full");
#endif
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }
  // The child starts with default signal dispositions, as from a shell.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGUSR1);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags posix_spawn leaves both sets unused, and the child keeps the test's
  // ignored or blocked signals.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const bool reads_output = options.standard_output == StandardOutput::Pipe;
  // For ClosedPipe the parent drops the reading end before the child starts, so the child's writes
  // meet a pipe with no reader.
  if (!reads_output) close(out_pipe[0]);

  pid_t child = -1;
  int spawned = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent's copies of the writing ends must close, or read would never give end of file on
  // them.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(spawned));

  Finished finished;
  finished.pid = child;
  std::vector<pollfd> fds;
  if (reads_output) fds.push_back({out_pipe[0], POLLIN, 0});
  fds.push_back({err_pipe[0], POLLIN, 0});
  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  bool killed = false;
  while (!fds.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Past the deadline the child is killed once, and poll then waits a second at a time for the
    // pipes to close.
    if (left.count() <= 0) {
      if (!killed) kill(child, SIGKILL);
      killed = true;
    }
    int ready = poll(fds.data(), fds.size(), killed ? 1000 : static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    for (std::size_t i = 0; i < fds.size();) {
      if (fds[i].revents == 0) {
        ++i;
        continue;
      }
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (fds[i].fd == err_pipe[0] ? finished.err : finished.out).append(buffer, static_cast<std::size_t>(n));
        ++i;
      } else {
        close(fds[i].fd);
        // A read giving 0 or an error ends that pipe, and the loop ends when every pipe has ended.
        // i stays put because the next pipe has moved into its place.
        fds.erase(fds.begin() + static_cast<long>(i));
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed at the timeout by SIGKILL (9) gives 137.
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

std::vector<Json> ScenarioRun::events(std::string_view name) const {
  std::vector<Json> out;
  for (const auto& line : log) {
    if (line["event"] == Json(name)) out.push_back(line);
  }
  return out;
}

ScenarioRun run_on_desktop(const std::string& program, const std::string& scenario_path,
                           const std::vector<std::string>& arguments, std::map<std::string, std::string> environment) {
  const std::string log_path = scratch_path("log.jsonl");
  environment["GORVATH_KELVO_SIM_LOG"] = log_path;
  if (!scenario_path.empty()) environment["GORVATH_KELVO_SIM_DESKTOP"] = scenario_path;
  // Apart from the environment, the defaults hold: a piped output and a 20 second timeout.
  ScenarioRun run{run_program(program, arguments, {.environment = environment}), {}};
  std::istringstream lines(read_file(log_path));
  // A missing log reads as empty and gives no lines; a line that is not JSON fails the test and is
  // kept as null.
  for (std::string line; std::getline(lines, line);) run.log.push_back(Json::parse(line));
  return run;
}

bool one_clean_line(const std::string& text) {
  if (!text.ends_with('\n')) return false;
  const std::string line = text.substr(0, text.size() - 1);
  for (std::size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // The lead byte gives the sequence length. For é (0xC3 0xA9), 0xC3 starts with 110, so the
    // length is 2, and 0xA9 passes as a 10xxxxxx continuation byte. Any other lead byte gives 0
    // and fails.
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > line.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(line[i + k]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

namespace {

// This run's scratch files, in one folder of its own under the temporary folder. A test run
// under ctest is a process of its own, and so a folder of its own.
struct ScratchFolder {
  std::once_flag made;
  std::string path;
  pid_t owner = 0;
};

ScratchFolder& scratch_folder() {
  static ScratchFolder folder;
  return folder;
}

}  // namespace

std::string scratch_path(const std::string& name) {
  static std::atomic<int> counter{0};
  ScratchFolder& folder = scratch_folder();
  // The folder is made once per process; if mkdtemp throws, call_once leaves the flag unset and
  // the next call tries again.
  std::call_once(folder.made, [&folder] {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "gk-tests-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    folder.path = pattern;
    folder.owner = getpid();
  });
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (auto& c : test) {
    // Parameterized suites and tests have a slash in their names, which would add a folder level.
    if (c == '/') c = '_';
  }
  // The counter keeps paths unique: the run's first path for log.jsonl in Suite.Case is
  // <folder>/0-Suite.Case-log.jsonl.
  return folder.path + "/" + std::to_string(counter++) + "-" + test + "-" + name;
}

void end_scratch(bool passed) {
  ScratchFolder& folder = scratch_folder();
  // A forked child that returns through here leaves its parent's folder alone.
  if (folder.path.empty() || folder.owner != getpid()) return;
  if (!passed) {
    std::fprintf(stderr, "The scratch files of this run are kept in %s\n", folder.path.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder.path, ignored);
}

std::string write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace gorvath_kelvo::testing
