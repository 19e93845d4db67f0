#pragma once

#include <string_view>

namespace gorvath_kelvo::menu {

/// The application's name, as the status item and the Quit item show it.
inline constexpr std::string_view kAppName = "Gorvath Kelvo";

/// The messages the menu actions and system events store in `MenuState::message`.
inline constexpr std::string_view kAllowAccessibilityMessage =
    "Allow Gorvath Kelvo in Privacy & Security \u2192 Accessibility, then select a display again.";
inline constexpr std::string_view kDisplaysChangedMessage =
    "Display configuration changed. Select a display to pin Dock again.";
inline constexpr std::string_view kSleptMessage = "Mac slept. Select a display to pin Dock again.";
inline constexpr std::string_view kDockRestartedMessage = "Dock restarted. Select a display to pin Dock again.";

/// The System Settings link to Privacy & Security → Accessibility.
inline constexpr std::string_view kAccessibilitySettingsLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

}  // namespace gorvath_kelvo::menu
