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

/// The status header's texts, with the display's name.
inline constexpr std::string_view kPinnedTo = "Pinned to {}";
inline constexpr std::string_view kMovingDockTo = "Moving Dock to {}\u2026";
inline constexpr std::string_view kWaitingFor = "Waiting for {}";
inline constexpr std::string_view kPinningOff = "Dock pinning off";

/// The menu's fixed lines and items.
inline constexpr std::string_view kAllowAccessibilityLine = "Allow Accessibility to move and pin the Dock.";
inline constexpr std::string_view kEdgeBlockedSuffix = " (Rearrange displays to expose the Dock edge)";
inline constexpr std::string_view kOpenAccessibilityItem = "Open Accessibility Settings\u2026";
inline constexpr std::string_view kCancelAutoRepinItem = "Cancel Auto-Repin";
inline constexpr std::string_view kUnpinItem = "Unpin Dock";
inline constexpr std::string_view kQuitItem = "Quit Gorvath Kelvo";

/// The System Settings link to Privacy & Security → Accessibility.
inline constexpr std::string_view kAccessibilitySettingsLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

}  // namespace gorvath_kelvo::menu
