#pragma once

// The Dock's process: which running application is the Dock, and its process id.

#include <optional>
#include <string_view>

#include "platform/appkit.h"
#include "platform/types.h"

namespace gorvath_kelvo::dock {

/// The Dock's bundle identifier and preferences domain.
inline constexpr std::string_view kDockBundle = "com.apple.dock";

/// The first running application with the Dock's bundle identifier, as the system lists
/// them; none when there is none.
std::optional<platform::RunningApplication> dock_process();

/// The process id of the running Dock: that of `dock_process` (the one `observed_display`
/// reads), unless there is none, it has terminated, or its id is not positive.
std::optional<platform::ProcessId> dock_pid();

}  // namespace gorvath_kelvo::dock
