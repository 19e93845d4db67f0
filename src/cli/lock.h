#pragma once

// The command line's lock: the hold, released by a signal, with the lines it prints.

#include <atomic>
#include <csignal>
#include <span>
#include <string_view>

#include "base/outcome.h"
#include "layout/screen.h"

namespace gorvath_kelvo::cli {

/// The command line's lines about the lock.
inline constexpr std::string_view kLockedLine = "Locked display {}. Release with kill -USR1 {} or Ctrl+C.\n";
inline constexpr std::string_view kReleasedLine = "Released display {}\n";

/// The signals that end the command line's lock: SIGUSR1 releases it; SIGINT, SIGTERM and
/// SIGHUP cancel it or, once it is active, release it too.
inline constexpr int kReleaseSignals[] = {SIGUSR1, SIGINT, SIGTERM, SIGHUP};

/// The command line's lock: makes a socket pair, has each of `kReleaseSignals` write a byte
/// into it (through a duplicate of the signal end that the handler keeps for the life of the
/// process, chained after the handlers already there), has the calling thread served as
/// interactive work (`lock::serve_interactively`), holds with `lock::hold_until`,
/// writing `kLockedLine` with the display and the process id once the hold is active and,
/// when released, `kReleasedLine`. `signalled`, set by those signals before their bytes
/// could be written, counts as a byte already written, so that a release signal between the
/// move and the hold is not lost. A socket pair, duplicate or handler the system refuses
/// ends in failure with its "{} (os error {})" text. A line that cannot be written does not
/// change the outcome.
Outcome lock_display(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                     const std::atomic<bool>& stop, const std::atomic<bool>& signalled);

}  // namespace gorvath_kelvo::cli
