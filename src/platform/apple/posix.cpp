// The process as Darwin's C runtime records it, the main-thread test, and the POSIX calls
// both backends share, taken as they are.

#include "platform/posix.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/apple/macos.h"
#include "platform/posix/shared.h"

namespace gorvath_kelvo::platform {

std::optional<std::string> executable_path() {
  std::vector<char> buffer(1024);
  auto size = static_cast<std::uint32_t>(buffer.size());
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) {
    // Too small: `size` now holds the size the path needs.
    buffer.resize(size);
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  }
  return std::string(buffer.data());
}

bool is_main_thread() { return pthread_main_np() == 1; }

int set_qos_class_self(QosClass qos) {
  switch (qos) {
    case QosClass::UserInteractive: break;
  }
  return pthread_set_qos_class_self_np(QOS_CLASS_USER_INTERACTIVE, 0);
}

std::expected<DescriptorPair, int> socket_pair() { return posix::socket_pair(); }

std::expected<Thread, int> thread_create(std::string name, std::size_t stack_size, std::function<void()> body) {
  return posix::thread_create(std::move(name), stack_size, std::move(body));
}

int add_signal_flag(int signal_number, std::shared_ptr<std::atomic<bool>> flag) {
  return posix::add_signal_flag(signal_number, std::move(flag));
}

int add_signal_byte_writer(int signal_number, Descriptor& descriptor) {
  return posix::add_signal_byte_writer(signal_number, descriptor);
}

std::chrono::nanoseconds monotonic_now() { return posix::monotonic_now(); }

void sleep_for(std::chrono::nanoseconds duration) { posix::sleep_for(duration); }

}  // namespace gorvath_kelvo::platform
