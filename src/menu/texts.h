#pragma once

// Every sentence the menu shows, and the names it shows them under. Texts with a "{}" are
// filled in with `text::fill`.

#include <string_view>

namespace gorvath_kelvo::menu {

/// The application's name, as the status item and the Quit item show it.
inline constexpr std::string_view kAppName = "Gorvath Kelvo";

/// The status header's texts, with the display's name.
inline constexpr std::string_view kPinnedTo = "Pinned to {}";
inline constexpr std::string_view kMovingDockTo = "Moving Dock to {}\u2026";
inline constexpr std::string_view kWaitingFor = "Waiting for {}";
inline constexpr std::string_view kPinningOff = "Dock pinning off";

/// A display's name when no screen of the framework carries its number, and a name that
/// two screens share, told apart by the display's id.
inline constexpr std::string_view kUnnamedDisplay = "Display {}";
inline constexpr std::string_view kSharedName = "{} (Display {})";

/// What keeps the displays from being pinned at all, and why one display cannot be.
inline constexpr std::string_view kMirroringReason = "Turn off display mirroring in System Settings \u2192 Displays.";
inline constexpr std::string_view kOneDisplayReason = "Connect a second display in extended mode.";
inline constexpr std::string_view kSeparateSpacesReason =
    "Enable Displays have separate Spaces in Desktop & Dock, then log in again.";
inline constexpr std::string_view kDisconnectedReason =
    "The display was disconnected. Reopen the menu to refresh the list.";
inline constexpr std::string_view kEdgeBlockedReason =
    "The Dock edge is blocked. Rearrange displays in System Settings \u2192 Displays.";
/// A failed display query, with the system's error code.
inline constexpr std::string_view kQueryFailed = "Display query failed ({}).";

/// The messages the menu's actions, the system's events and the pin's end store in
/// `MenuState::message`.
inline constexpr std::string_view kAllowAccessibilityMessage =
    "Allow Gorvath Kelvo in Privacy & Security \u2192 Accessibility, then select a display again.";
/// Trusted for Accessibility but refused posting events, the process cannot move the Dock
/// (it can still pin a Dock that needs no move).
inline constexpr std::string_view kAllowPostingMessage =
    "Allow Gorvath Kelvo to post pointer events in Privacy & Security \u2192 Accessibility, then select a display again.";
inline constexpr std::string_view kDisplaysChangedMessage =
    "Display configuration changed. Select a display to pin Dock again.";
inline constexpr std::string_view kSleptMessage = "Mac slept. Select a display to pin Dock again.";
inline constexpr std::string_view kDockRestartedMessage = "Dock restarted. Select a display to pin Dock again.";
/// No Dock runs to pin.
inline constexpr std::string_view kDockStarting = "Dock is starting. Select a display when it returns.";
/// A pin's failure, with its text.
inline constexpr std::string_view kTryAgain = "{}. Select a display to try again.";
/// A pin's abnormal end.
inline constexpr std::string_view kControlStopped = "Dock control stopped. Select a display to try again.";

/// The menu's fixed lines and items.
inline constexpr std::string_view kAllowAccessibilityLine = "Allow Accessibility to move and pin the Dock.";
inline constexpr std::string_view kAllowPostingLine = "Allow posting pointer events to move the Dock.";
inline constexpr std::string_view kEdgeBlockedSuffix = " (Rearrange displays to expose the Dock edge)";
inline constexpr std::string_view kOpenAccessibilityItem = "Open Accessibility Settings\u2026";
inline constexpr std::string_view kCancelAutoRepinItem = "Cancel Auto-Repin";
inline constexpr std::string_view kUnpinItem = "Unpin Dock";
inline constexpr std::string_view kQuitItem = "Quit Gorvath Kelvo";
/// Opening at login: the item (checked while the system opens the application at login),
/// the line shown while the system waits for the user to allow it in Login Items, and the
/// message of a change the system refused, with its reason.
inline constexpr std::string_view kOpenAtLoginItem = "Open at Login";
inline constexpr std::string_view kAllowLoginItemLine = "Allow Gorvath Kelvo in Login Items to open it at login.";
inline constexpr std::string_view kOpenAtLoginFailed = "Open at Login could not be changed: {}";
/// What every such message starts with, which tells it from the others.
inline constexpr std::string_view kOpenAtLoginFailedLead = kOpenAtLoginFailed.substr(0, kOpenAtLoginFailed.find("{}"));

/// The System Settings link to Privacy & Security → Accessibility.
inline constexpr std::string_view kAccessibilitySettingsLink =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

}  // namespace gorvath_kelvo::menu
