#pragma once

// The real POSIX calls behind the seam functions that a backend may model (the simulated
// desktop adds its faults and its clock in front of them): each backend defines the seam
// function and calls the one here for the real work.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/posix.h"

namespace gorvath_kelvo::platform::posix {

/// socketpair(AF_UNIX, SOCK_STREAM, 0).
std::expected<DescriptorPair, int> socket_pair();

/// pipe(2), both ends made close-on-exec (and non-blocking when asked) with fcntl, the
/// way every system does it (macOS has no pipe2). The ends go to `ends` as pipe(2) gives
/// them; on failure both are closed again. 0 or the errno.
int pipe_close_on_exec(int ends[2], bool non_blocking);

/// Names the calling thread, as far as the system keeps: 15 bytes on Linux, 63 on macOS
/// (where a thread can name only itself).
void name_this_thread(const std::string& name);

/// pthread_create with a named thread, as `platform::thread_create` describes.
std::expected<Thread, int> thread_create(std::string name, std::size_t stack_size, std::function<void()> body);

/// The chained signal registry, as `platform::add_signal_flag` and
/// `platform::add_signal_byte_writer` describe.
int add_signal_flag(int signal_number, std::shared_ptr<std::atomic<bool>> flag);
int add_signal_byte_writer(int signal_number, Descriptor& descriptor);

/// clock_gettime(CLOCK_MONOTONIC).
std::chrono::nanoseconds monotonic_now();

/// nanosleep for the whole duration, resumed after EINTR.
void sleep_for(std::chrono::nanoseconds duration);

}  // namespace gorvath_kelvo::platform::posix
