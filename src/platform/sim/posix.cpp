#include "platform/posix.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/sim/world.h"

namespace gorvath_kelvo::platform {

namespace {

// What the C runtime handed to the process entry, kept as macOS keeps it for _NSGetArgv.
struct ProcessStart {
  std::mutex mutex;
  std::vector<std::string> arguments;
  std::thread::id main_thread;
};

ProcessStart& process_start() {
  static ProcessStart start;
  return start;
}

// Static initialisation runs on the thread that will run main(): the main thread, also in
// tests, which never call process_started.
const bool main_thread_recorded = [] {
  process_start().main_thread = std::this_thread::get_id();
  return true;
}();

}  // namespace

void process_started(int argc, char** argv) {
  {
    auto& start = process_start();
    std::lock_guard lock(start.mutex);
    start.main_thread = std::this_thread::get_id();
    start.arguments.assign(argv, argv + argc);
  }
  sim::start_from_environment();
}

std::vector<std::string> process_arguments() {
  auto& start = process_start();
  std::lock_guard lock(start.mutex);
  return start.arguments;
}

std::optional<std::string> executable_path() {
  // What the process was started with, as macOS records it: argv[0] when it names a path,
  // otherwise the file the shell found for it on PATH.
  auto arguments = process_arguments();
  if (arguments.empty() || arguments.front().empty()) return std::nullopt;
  const std::string& name = arguments.front();
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (true) {
    auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    dirs.remove_prefix(colon + 1);
  }
}

bool is_main_thread() {
  auto& start = process_start();
  std::lock_guard lock(start.mutex);
  return start.main_thread == std::this_thread::get_id();
}

ProcessId process_id() { return static_cast<ProcessId>(::getpid()); }

int ignore_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return ::sigaction(signal_number, &action, nullptr) == 0 ? 0 : errno;
}

}  // namespace gorvath_kelvo::platform

namespace gorvath_kelvo::platform {

int write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace gorvath_kelvo::platform
