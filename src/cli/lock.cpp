/*
 * Carries out the command line's lock. It makes a socket pair whose write end the release signals
 * feed, and turns a release signal caught before those writers existed into a byte. It then holds
 * on the read end, printing the locked line once the hold is active. Only a successful hold prints
 * the released line; any other outcome goes back to the caller unchanged.
 */
#include "cli/lock.h"

#include <string>
#include <utility>

#include "lock/hold.h"
#include "lock/release.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::cli {

Outcome lock_display(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                     const std::atomic<bool>& stop, const std::atomic<bool>& signalled) {
  auto pair = platform::socket_pair();
  if (!pair) return Outcome::failure(text::os_error(pair.error()));
  if (const auto writers = lock::add_signal_byte_writers(kReleaseSignals, pair->second.get()); writers.error != 0) {
    return Outcome::failure(text::os_error(writers.error));
  }
  // Read after the writers are in place: a signal before them is seen here, one after them
  // writes its own byte.
  if (signalled.load()) {
    // A release signal that came during the move only set `signalled`; writing "r" gives the hold
    // the byte that signal would otherwise have written.
    if (int error = platform::write_all(pair->second.get(), "r"); error != 0)
      return Outcome::failure(text::os_error(error));
  }
  lock::serve_interactively();
  const auto announce = [locked] {
    text::say(text::fill(kLockedLine, {std::to_string(locked), std::to_string(platform::process_id())}));
  };
  Outcome outcome = lock::hold_until(screens, locked, edge, stop, std::move(pair->first), announce);
  if (outcome.kind == Outcome::Kind::Success) text::say(text::fill(kReleasedLine, {std::to_string(locked)}));
  return outcome;
}

}  // namespace gorvath_kelvo::cli
