#include "cli/lock.h"

#include <string>
#include <utility>

#include "lock/hold.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::cli {

Outcome lock_display(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
             const std::atomic<bool>& stop, const std::atomic<bool>& signalled) {
  auto pair = platform::socket_pair();
  if (!pair) return Outcome::failure(text::os_error(pair.error()));
  for (int signal_number : kReleaseSignals) {
    auto copy = platform::duplicate_close_on_exec(pair->second.get(), 3);
    const int error = copy ? platform::add_signal_byte_writer(signal_number, *copy) : copy.error();
    if (error != 0) return Outcome::failure(text::os_error(error));
  }
  // Read after the writers are in place: a signal before them is seen here, one after them
  // writes its own byte.
  if (signalled.load()) {
    if (int error = platform::write_all(pair->second.get(), "r"); error != 0) return Outcome::failure(text::os_error(error));
  }
  // The hold's tap sits in the event path of the whole system: the thread that serves it is
  // scheduled as interactive work. A refusal leaves it at the default.
  static_cast<void>(platform::set_qos_class_self(platform::QosClass::UserInteractive));
  const auto announce = [locked] {
    text::say(text::fill(kLockedLine, {std::to_string(locked), std::to_string(platform::process_id())}));
  };
  Outcome outcome = lock::hold_until(screens, locked, edge, stop, std::move(pair->first), announce);
  if (outcome.kind == Outcome::Kind::Success) text::say(text::fill(kReleasedLine, {std::to_string(locked)}));
  return outcome;
}

}  // namespace gorvath_kelvo::cli
