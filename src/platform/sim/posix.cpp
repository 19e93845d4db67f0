#include "platform/posix.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/sim/world.h"

namespace gorvath_kelvo::platform {

namespace {

// What the C runtime handed to the process entry, kept as macOS keeps it for _NSGetArgv.
struct ProcessStart {
  std::mutex mutex;
  std::vector<std::string> arguments;
  std::thread::id main_thread;
  /// The thread that ran the process entry, once it has.
  std::optional<pthread_t> entry_thread;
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
    start.entry_thread = pthread_self();
    start.arguments.assign(argv, argv + argc);
  }
  sim::start_from_environment();
}

namespace sim {

void signal_process(int signal_number) {
  std::optional<pthread_t> entry;
  {
    auto& start = process_start();
    std::lock_guard lock(start.mutex);
    entry = start.entry_thread;
  }
  // Aimed at the main thread, which is where a terminal's interrupt lands in practice (and
  // where a sanitizer's helper thread cannot swallow it); a process that never ran the
  // entry gets it as a process.
  if (entry) {
    pthread_kill(*entry, signal_number);
  } else {
    ::kill(::getpid(), signal_number);
  }
}

}  // namespace sim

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

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace gorvath_kelvo::platform {

std::chrono::nanoseconds monotonic_now() { return sim::World::current().elapsed(); }

void sleep_for(std::chrono::nanoseconds duration) { sim::World::current().sleep_for(duration); }

std::expected<DescriptorPair, int> socket_pair() {
  const auto fault = sim::World::current().with_state([](const sim::World::State& s) { return s.faults.socketpair; });
  if (fault) return std::unexpected(*fault);
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return std::unexpected(errno);
  return DescriptorPair{ends[0], ends[1]};
}

int set_close_on_exec(int descriptor) { return ::ioctl(descriptor, FIOCLEX) == 0 ? 0 : errno; }

std::expected<int, int> duplicate_close_on_exec(int descriptor, int lowest) {
  const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, lowest);
  if (copy < 0) return std::unexpected(errno);
  return copy;
}

int set_non_blocking(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) return errno;
  return ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0 ? 0 : errno;
}

int shutdown_write(int descriptor) { return ::shutdown(descriptor, SHUT_WR) == 0 ? 0 : errno; }

int close_descriptor(int descriptor) { return ::close(descriptor) == 0 ? 0 : errno; }

struct ThreadObject {
  pthread_t thread{};
  bool joined = false;
};

namespace {

// What a new thread runs; the thread owns it, so that a detached thread outlives its handle.
struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

extern "C" void* thread_main(void* argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  // Linux keeps at most 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  start->body();
  return nullptr;
}

}  // namespace

void thread_release(ThreadObject* thread) {
  if (!thread->joined) pthread_detach(thread->thread);
  delete thread;
}

std::expected<Thread, int> thread_create(std::string name, std::size_t stack_size, std::function<void()> body) {
  const auto fault = sim::World::current().with_state([](const sim::World::State& s) { return s.faults.thread; });
  if (fault) return std::unexpected(*fault);
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(error);
  if (int error = pthread_attr_setstacksize(&attributes, stack_size); error != 0) {
    pthread_attr_destroy(&attributes);
    return std::unexpected(error);
  }
  auto* start = new ThreadStart{std::move(name), std::move(body)};
  auto thread = std::make_unique<ThreadObject>();
  const int error = pthread_create(&thread->thread, &attributes, thread_main, start);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete start;
    return std::unexpected(error);
  }
  return Thread(thread.release());
}

void thread_join(Thread& thread) {
  if (!thread) return;
  pthread_join(thread.get()->thread, nullptr);
  thread.get()->joined = true;
  thread.reset();
}

}  // namespace gorvath_kelvo::platform
