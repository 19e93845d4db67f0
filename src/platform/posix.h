#pragma once

// Platform: POSIX and Darwin's libc (signals, descriptors, socket pairs, threads, clock,
// sleep, the executable's path).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/handle.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// _NSGetExecutablePath: the path by which the executable was started (symbolic links not
/// resolved), or none when it cannot be had.
std::optional<std::string> executable_path();

/// pthread_main_np() == 1: the calling thread is the process's main thread.
bool is_main_thread();

/// The quality of service a thread asks the system for: user-interactive work, which the
/// system schedules first (QOS_CLASS_USER_INTERACTIVE).
enum class QosClass { UserInteractive };

/// pthread_set_qos_class_self_np(qos, 0) for the calling thread: 0 or the errno.
int set_qos_class_self(QosClass qos);

/// getpid.
ProcessId process_id();

/// sigaction with SIG_IGN for the signal: 0, or the errno.
int ignore_signal(int signal_number);

/// write(2) of the whole text to the descriptor, repeated after partial writes and EINTR:
/// 0, or the errno of the write that failed.
int write_all(int descriptor, std::string_view text);

/// The monotonic clock (clock_gettime with CLOCK_MONOTONIC).
std::chrono::nanoseconds monotonic_now();

/// nanosleep for the whole duration (resumed after EINTR).
void sleep_for(std::chrono::nanoseconds duration);

/// close: 0 or the errno.
int close_descriptor(int descriptor);

/// Sole ownership of an open descriptor: closed (`close_descriptor`) when the owner goes,
/// unless it was handed on with `release`.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  /// The descriptor's number, or -1 when empty.
  int get() const { return descriptor_; }
  explicit operator bool() const { return descriptor_ >= 0; }

  /// Hands the descriptor on to a new owner; afterwards this one is empty.
  int release() { return std::exchange(descriptor_, -1); }

  /// Closes the descriptor now (a failure to close is ignored: the number is gone either
  /// way); afterwards this one is empty.
  void reset() {
    if (descriptor_ >= 0) close_descriptor(std::exchange(descriptor_, -1));
  }

 private:
  int descriptor_ = -1;
};

/// The two ends of a socket pair.
struct DescriptorPair {
  Descriptor first;
  Descriptor second;
};

/// socketpair(AF_UNIX, SOCK_STREAM, 0): the connected pair, or the errno.
std::expected<DescriptorPair, int> socket_pair();

/// ioctl(FIOCLEX): 0 or the errno.
int set_close_on_exec(int descriptor);

/// fcntl(F_DUPFD_CLOEXEC) with the lowest acceptable number: the new descriptor, or the
/// errno.
std::expected<Descriptor, int> duplicate_close_on_exec(int descriptor, int lowest);

/// fcntl(F_SETFL, O_NONBLOCK) added to the descriptor's flags: 0 or the errno.
int set_non_blocking(int descriptor);

/// shutdown(SHUT_WR): 0 or the errno.
int shutdown_write(int descriptor);

/// read(2) of everything a non-blocking descriptor holds now, discarded, until it would
/// block or reads end of file: 0, or the errno of the read that failed otherwise.
int drain(int descriptor);

/// Adds a handler for the signal (sigaction) that stores true into the flag. The handlers
/// already installed for the signal, by this facility or anyone else, keep running too.
/// The flag stays referenced for the life of the process. 0 or the errno.
int add_signal_flag(int signal_number, std::shared_ptr<std::atomic<bool>> flag);

/// Adds a handler for the signal that writes one byte to the descriptor without blocking.
/// The descriptor is switched to non-blocking mode first; once the handler is installed it
/// owns the descriptor for the life of the process (`descriptor` is left empty), and after a
/// failure it is still the caller's. Chained like `add_signal_flag`. 0 or the errno.
int add_signal_byte_writer(int signal_number, Descriptor& descriptor);

/// A joinable thread (pthread_t).
struct ThreadObject;
void thread_release(ThreadObject* thread);  ///< detaches a thread that was not joined
using Thread = Owned<ThreadObject, thread_release>;

/// pthread_create with a stack of `stack_size` bytes running `body`, which first names the
/// thread (pthread_setname_np from inside the new thread, the one form both systems have).
/// The new thread owns `body` and destroys it when it ends. The thread, or the errno.
std::expected<Thread, int> thread_create(std::string name, std::size_t stack_size, std::function<void()> body);

/// pthread_join; the handle is empty afterwards.
void thread_join(Thread& thread);

}  // namespace gorvath_kelvo::platform
