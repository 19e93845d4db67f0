#pragma once

#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

// What the menu's actions and the system's events do to the controller's state. Each runs
// on the main thread and takes the controller's state for its whole duration (the two that
// call `release_if_displays_changed` first take it only after that has given it back).

/// A display item was chosen (`selectDisplay:`); its tag is the display id. Choosing the
/// display already pinned or being moved to changes nothing. Otherwise a pending auto-repin
/// is forgotten and, when a fresh snapshot, the target and the Accessibility permission
/// allow it, the earlier pin is released and a new one started; a failure only sets the
/// message (an earlier pin then keeps running, unless the failure is the new pin's own).
void select_display(platform::ObjcObject* controller, platform::ObjcObject* item);

/// "Unpin Dock" or "Cancel Auto-Repin" (`unpin:`): back to Off, without a message.
void unpin(platform::ObjcObject* controller);

/// "Open Accessibility Settings…" (`openAccessibility:`): asks for the system's prompt and
/// opens Privacy & Security at its Accessibility list. Does not touch the state.
void open_accessibility();

/// "Quit Gorvath Kelvo" (`quit:`): releases the pin (its worker stopped and joined), gives
/// the state back and terminates the application.
void quit(platform::ObjcObject* controller);

/// NSApplicationDidChangeScreenParametersNotification: examines the arrangement under a
/// running pin, then, when a display is awaited and exactly one display of a fresh
/// snapshot carries its UUID, pins to it without the user.
void screens_changed(platform::ObjcObject* controller);

/// NSWorkspaceWillSleepNotification and NSWorkspaceDidWakeNotification: puts the horse to
/// rest and, when a pin or an auto-repin exists, releases it with "Mac slept. Select a
/// display to pin Dock again.".
void release_for_sleep(platform::ObjcObject* controller);

/// Decides whether a running pin still stands after a possible change of the display
/// arrangement: unchanged, it stays; its display gone (or its id now carried by another
/// display) while the hold is in force and the display has a UUID, it turns into a wait for
/// that display; otherwise it is released with "Display configuration changed. Select a
/// display to pin Dock again.".
void release_if_displays_changed(platform::ObjcObject* controller);

}  // namespace gorvath_kelvo::menu
