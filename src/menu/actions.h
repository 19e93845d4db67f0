#pragma once

#include "menu/menu_state.h"
#include "platform/appkit.h"
#include "platform/runtime.h"
#include "platform/types.h"

namespace gorvath_kelvo::menu {

// What the menu's actions and the system's events do to the controller's state. Each runs
// on the main thread and takes the controller's state for its whole duration (the two that
// call `release_if_displays_changed` first take it only after that has given it back).

/// A display item was chosen; its tag is the display id. Choosing the
/// display already pinned or being moved to changes nothing. Otherwise a pending auto-repin
/// is forgotten and, when a fresh snapshot, the target and the Accessibility permission
/// allow it, the earlier pin is released and a new one started; a failure only sets the
/// message (an earlier pin then keeps running, unless the failure is the new pin's own).
void select_display(platform::ObjcObject* controller, platform::MenuItemObject* item);

/// "Unpin Dock" or "Cancel Auto-Repin": back to Off, without a message.
void unpin(platform::ObjcObject* controller);

/// "Open Accessibility Settings…": asks for the system's prompt and opens Privacy &
/// Security at its Accessibility list (`kAccessibilitySettingsLink`). Does not touch the
/// state.
void open_accessibility();

/// "Quit Gorvath Kelvo": releases the pin (its worker stopped and joined), gives the state
/// back and terminates the application.
void quit(platform::ObjcObject* controller);

/// NSApplicationDidChangeScreenParametersNotification: examines the arrangement under a
/// running pin, then, when a display is awaited and exactly one display of a fresh
/// snapshot carries its UUID, pins to it without the user.
void screens_changed(platform::ObjcObject* controller);

/// NSWorkspaceWillSleepNotification and NSWorkspaceDidWakeNotification: puts the horse to
/// rest and, when a pin or an auto-repin exists, releases it with `kSleptMessage`.
void release_for_sleep(platform::ObjcObject* controller);

/// Decides whether a running pin still stands after a possible change of the display
/// arrangement: unchanged, it stays; its display gone (or its id now carried by another
/// display) while the hold is in force and the display has a UUID, it turns into a wait for
/// that display; otherwise it is released with `kDisplaysChangedMessage`.
void release_if_displays_changed(platform::ObjcObject* controller);

/// The Dock watch's handler: when the controller's pin was started against the Dock process
/// that exited, releases it and sets `kDockRestartedMessage`; otherwise changes nothing.
void dock_exited(platform::ObjcObject* controller, platform::ProcessId exited);

/// With the state taken: ends the pin of a Dock process that has gone (releases it and
/// sets `kDockRestartedMessage`), as `dock_exited` does and as opening the menu does when it
/// finds another Dock process running.
void release_for_dock_restart(MenuState& state);

}  // namespace gorvath_kelvo::menu
