#pragma once

// What the menu's actions and the system's events do to the menu's state. Each is called on
// the main thread with the controller's state taken for its whole duration; the controller
// translates the system's call into one of these. `on_dock_exit` is what a pin started here
// calls when its Dock process exits.

#include "menu/menu_state.h"
#include "menu/pin.h"
#include "platform/service_management.h"
#include "platform/types.h"

namespace gorvath_kelvo::menu {

/// A display was chosen in the menu. Choosing the display already pinned or being moved to
/// changes nothing. Otherwise a pending auto-repin is forgotten and, when a fresh snapshot,
/// the target and the system's permissions allow it, the earlier pin is released and a
/// new one started; a failure only sets the message (an earlier pin then keeps running,
/// unless the failure is the new pin's own). A process refused posting events may still pin
/// a Dock that is already on the display, as the command line's lock does; one that would
/// have to move is refused with `kAllowPostingMessage`.
void select_display(MenuState& state, DisplayId requested, const DockExit& on_dock_exit);

/// "Unpin Dock" or "Cancel Auto-Repin": back to Off, without a message.
void unpin(MenuState& state);

/// "Quit Gorvath Kelvo", before the application terminates: releases the pin (its worker
/// stopped and joined).
void quit(MenuState& state);

/// "Open Accessibility Settings…": asks for the system's prompt and opens Privacy &
/// Security at its Accessibility list (`kAccessibilitySettingsLink`). Has no state.
void open_accessibility();

/// "Open at Login": while the system opens the application at login, stops it
/// (unregisters); while the system waits for the user to allow it, opens System Settings
/// at Login Items, where the user does; otherwise asks the system to open the application
/// at login (registers) and, when the system then waits for the user's approval, opens
/// Login Items at once. A change the system refuses sets `kOpenAtLoginFailed` with its
/// reason; a change it makes takes such a message away. The pin is not touched.
void open_at_login(MenuState& state);

/// The display arrangement changed: examines the arrangement under a running pin
/// (`release_if_displays_changed`), then, when a display is awaited and exactly one display
/// of a fresh snapshot carries its UUID, pins to it without the user.
void screens_changed(MenuState& state, const DockExit& on_dock_exit);

/// The Mac goes to sleep or wakes: when a pin or an auto-repin exists, releases it with
/// `kSleptMessage`; otherwise the message stays.
void release_for_sleep(MenuState& state);

/// Decides whether a running pin still stands after a possible change of the display
/// arrangement: unchanged, it stays; its display gone (or its id now carried by another
/// display) while the hold is in force and the display has a UUID, it turns into a wait for
/// that display; otherwise it is released with `kDisplaysChangedMessage`. `displays` is a
/// reading taken now (a failed reading counts as a change).
void release_if_displays_changed(MenuState& state, const Result<Displays>& displays);

/// The Dock watch's handler: when the state's pin was started against the Dock process
/// that exited, releases it and sets `kDockRestartedMessage`; otherwise changes nothing.
void dock_exited(MenuState& state, platform::ProcessId exited);

/// The menu is about to open: brings the state up to date before it is shown. A changed
/// display arrangement (`release_if_displays_changed`); a pin whose Dock process is no
/// longer the one running (released with `kDockRestartedMessage`); a pin whose worker has
/// ended (collected); and, once the process is trusted for Accessibility, the outdated
/// `kAllowAccessibilityMessage`, and once it may post events, the outdated
/// `kAllowPostingMessage`. Gives what the menu shows besides the state, each asked once
/// here: whether the process is trusted for Accessibility and whether it is refused posting
/// the events a move needs, the one reading of the displays that the housekeeping judged by,
/// and whether the system opens the application at login.
struct Opening {
  bool trusted;
  bool posting_refused = false;
  Result<Displays> displays;
  platform::AppServiceStatus login_item = platform::AppServiceStatus::NotRegistered;
};
Opening prepare_to_open(MenuState& state);

}  // namespace gorvath_kelvo::menu
