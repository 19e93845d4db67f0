#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/posix/shared.h"

namespace gorvath_kelvo::platform {

namespace {

// One action of a signal: store true into a flag, or write a byte to a descriptor.
struct Action {
  std::atomic<bool>* flag = nullptr;
  int descriptor = -1;
};

constexpr int kActionsPerSignal = 64;

// What happens on a signal: our actions, then the handler that was installed before ours.
// A slot is written completely before `count` publishes it, so the handler reads only
// finished slots and never takes a lock.
struct SignalActions {
  std::atomic<int> count{0};
  Action actions[kActionsPerSignal];
  bool installed = false;
  struct sigaction previous {};
};

// Signal dispositions are process-wide, so the actions that a handler runs must be too:
// a signal handler can reach nothing but static storage.
SignalActions signal_table[NSIG];

// Serialises registrations (never taken inside a handler).
std::mutex& registration_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// The flags stay alive for the life of the process, as their handlers do.
std::vector<std::shared_ptr<std::atomic<bool>>>& kept_flags() {
  static auto* flags = new std::vector<std::shared_ptr<std::atomic<bool>>>;
  return *flags;
}

extern "C" void dispatch_signal(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  SignalActions& table = signal_table[signal_number];
  const int count = table.count.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    const Action& action = table.actions[i];
    if (action.flag != nullptr) {
      action.flag->store(true);
    } else if (action.descriptor >= 0) {
      const char byte = 1;
      [[maybe_unused]] auto ignored = ::write(action.descriptor, &byte, 1);
    }
  }
  const struct sigaction& previous = table.previous;
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    if (previous.sa_sigaction != nullptr) previous.sa_sigaction(signal_number, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
    previous.sa_handler(signal_number);
  }
  errno = saved_errno;
}

int add_action(int signal_number, Action action) {
  std::lock_guard lock(registration_mutex());
  if (signal_number <= 0 || signal_number >= NSIG) return EINVAL;
  SignalActions& table = signal_table[signal_number];
  const int count = table.count.load(std::memory_order_relaxed);
  if (count == kActionsPerSignal) return ENOSPC;
  table.actions[count] = action;
  if (!table.installed) {
    struct sigaction ours {};
    ours.sa_sigaction = dispatch_signal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    if (::sigaction(signal_number, &ours, &table.previous) != 0) return errno;
    table.installed = true;
  }
  table.count.store(count + 1, std::memory_order_release);
  return 0;
}

}  // namespace

int posix::add_signal_flag(int signal_number, std::shared_ptr<std::atomic<bool>> flag) {
  std::atomic<bool>* raw = flag.get();
  {
    std::lock_guard lock(registration_mutex());
    kept_flags().push_back(std::move(flag));
  }
  return add_action(signal_number, Action{raw, -1});
}

int posix::add_signal_byte_writer(int signal_number, Descriptor& descriptor) {
  if (int error = set_non_blocking(descriptor.get()); error != 0) return error;
  const int error = add_action(signal_number, Action{nullptr, descriptor.get()});
  // The handler writes to it for the life of the process.
  if (error == 0) descriptor.release();
  return error;
}

}  // namespace gorvath_kelvo::platform
