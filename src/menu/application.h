#pragma once

#include <string_view>

#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// The menu-bar face: creates the application object, the `DockMenu` controller, the
/// three notification observers, the menu (filled once) and the status item with its
/// horse or title, then runs the application's event loop. Main thread only. Returns only
/// if the event loop does (normally Quit ends the process), after removing the observers.
void run();

/// An operation of the controller run for a notification.
using NotificationHandler = void (*)(platform::ObjcObject* controller);

/// Registers `handler` for the notifications named `name` on `center`, delivered on the
/// main operation queue. The block holds only a weak reference to the controller: once the
/// controller is gone it does nothing. Gives the center's observer token.
platform::Observer observe(platform::ObjcObject* controller, platform::NotificationCenterObject* center,
                           std::string_view name, NotificationHandler handler);

}  // namespace gorvath_kelvo::menu
