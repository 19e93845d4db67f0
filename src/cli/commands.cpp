#include "cli/commands.h"

#include <atomic>
#include <csignal>
#include <memory>

#include "cli/lock.h"
#include "layout/baseline.h"
#include "movement/move.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::cli {

std::optional<layout::DisplayId> parse_display_id(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<layout::DisplayId>(value);
}

Status run_arguments(const dock::Desktop& desktop, std::span<const std::string> arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() != 2 || (arguments[0] != "move" && arguments[0] != "lock")) return fail(kUsage);
  const bool lock = arguments[0] == "lock";
  if (!layout::unmet_conditions(desktop.baseline()).empty()) return fail(kBaselineUnmet);
  const auto id = parse_display_id(arguments[1]);
  if (!id) return fail(kInvalidId);
  const layout::Screen* target = layout::screen_with_id(desktop.screens, *id);
  if (target == nullptr) return fail(kNotConnected);

  // Every release signal stops the move, SIGUSR1 included, rather than end the process with
  // the pointer left at the Dock edge; the termination signals also keep a hold from
  // starting. One that arrives after the move has ended is the hold's to act on.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto signalled = std::make_shared<std::atomic<bool>>(false);
  for (int signal_number : kReleaseSignals) {
    if (int error = platform::add_signal_flag(signal_number, signalled); error != 0) return fail(text::os_error(error));
    if (signal_number == SIGUSR1) continue;
    if (int error = platform::add_signal_flag(signal_number, stop); error != 0) return fail(text::os_error(error));
  }
  if (auto moved = movement::move_to(desktop.screens, *target, desktop.edge, *signalled, text::say); !moved) {
    return moved;
  }
  if (!lock) return {};
  Outcome held = lock_display(desktop.screens, target->id, desktop.edge, *stop, *signalled);
  if (held.kind == Outcome::Kind::Success) return {};
  return fail(std::move(held.text));
}

}  // namespace gorvath_kelvo::cli
