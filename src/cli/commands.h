#pragma once

// The command line's `move` and `lock`: their arguments, the display id, and how each is
// carried out.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dock/desktop.h"
#include "layout/screen.h"

namespace gorvath_kelvo::cli {

/// A DISPLAY_ID: an optional single "+", then one or more ASCII digits (leading zeros
/// allowed) with a value up to 4294967295. Anything else (an empty text, spaces, "-", a
/// lone "+", other characters, a larger value) is none.
std::optional<layout::DisplayId> parse_display_id(std::string_view text);

/// The command line's messages.
inline constexpr std::string_view kUsage = "usage: gorvath-kelvo [move|lock DISPLAY_ID]";
inline constexpr std::string_view kBaselineUnmet = "move requires separate Spaces and independent displays";
inline constexpr std::string_view kInvalidId = "invalid display ID";
inline constexpr std::string_view kNotConnected = "display not connected";

/// The arguments after the report (`arguments` without the program name), compared byte
/// for byte, on the desktop the report read: none succeeds; "move ID" moves the Dock to
/// that display; "lock ID" moves it and holds it until a release signal. Checks, in order:
/// the usage (`kUsage`), the baseline of `desktop` (`kBaselineUnmet`), the id (`kInvalidId`),
/// the display (`kNotConnected`). Then installs signal handlers (kept for the life of the
/// process; a refusal gives its "{} (os error {})" text) and runs the mover, whose progress
/// lines go to standard output, and, for lock, the hold; their failures are the command's,
/// and the hold's abnormal end fails with its text. SIGINT, SIGTERM and SIGHUP stop the move
/// and keep the hold from starting; SIGUSR1 stops the move, and after it is the hold's
/// release signal.
Status run_arguments(const dock::Desktop& desktop, std::span<const std::string> arguments);

}  // namespace gorvath_kelvo::cli
