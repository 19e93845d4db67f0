#pragma once

// `DockMenu`, the controller of the menu: a runtime class whose methods AppKit calls on the
// main thread, the owner of the menu's state. Its methods and the callbacks it hands to the
// system translate (read the item's tag, take the state, hop to the main thread) and call
// the handlers of actions.h; they decide nothing themselves.

#include <functional>
#include <span>
#include <string_view>
#include <variant>

#include "menu/exclusive.h"
#include "menu/menu_state.h"
#include "menu/pin.h"
#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// The runtime name of the menu controller's class: its qualified type name followed by
/// the program version.
inline constexpr std::string_view kDockMenuClassName = "gorvath_kelvo::menu::DockMenu0.0.2";

/// A method of a controller class: its selector and the function the runtime calls, a
/// menu delegate method or a menu item's action.
struct ControllerMethod {
  std::string_view selector;
  std::variant<platform::MenuDelegateMethod, platform::MenuActionMethod, platform::MethodOneObject> implementation;
};

/// Defines a controller class named `name`: a subclass of NSObject adopting NSObject,
/// NSMenuDelegate and NSApplicationDelegate (each only when the runtime knows it), with the
/// `dealloc` that releases the controller's state and then `methods` in order, registered
/// with the runtime. When the runtime already has a class of that name, that class is given
/// as it is. Null only when there is neither.
platform::ObjcClass* define_controller_class(std::string_view name, std::span<const ControllerMethod> methods);

/// The `DockMenu` class, registered on first use in the process (an existing class of that
/// name is used): `menuNeedsUpdate:` (`update_menu`), the actions of the menu's items,
/// `selectDisplay:`, `unpin:`, `openAccessibility:` and `quit:`, and, as the application's
/// delegate, `applicationWillTerminate:`, which releases the pin whoever ends the
/// application.
platform::ObjcClass* dock_menu_class();

/// A new controller of class `cls` (from `define_controller_class`) with an empty state,
/// initialised through NSObject's `init`; an empty reference when `init` gives no object.
platform::StrongId controller_new(platform::ObjcClass* cls);

/// The controller's state behind its exclusive-access guard. `controller` must come from
/// `controller_new` and be alive.
Exclusive<MenuState>& controller_state(platform::ObjcObject* controller);

/// What `menuNeedsUpdate:` does: empties `menu`, brings the state up to date for the opening
/// (`prepare_to_open`) and fills the menu from it (`populate`), the state taken throughout.
void update_menu(platform::ObjcObject* controller, platform::MenuObject* menu);

/// What a pin started for `controller` calls when its Dock process exits: on the main
/// thread (waiting for it from any other), while the controller lives, `dock_exited` with
/// the controller's state taken. Holds the controller weakly.
DockExit dock_exit_for(platform::ObjcObject* controller);

/// A handler of a notification: runs with the controller's state taken, and is given the
/// controller for what it hands on.
using NotificationHandler = std::function<void(MenuState& state, platform::ObjcObject* controller)>;

/// Registers `handler` for the notifications named `name` on `center`, delivered on the
/// main operation queue; from any other thread the block waits for the main thread. The
/// block holds only a weak reference to the controller: once the controller is gone it does
/// nothing. Gives the center's observer token.
platform::Observer observe(platform::ObjcObject* controller, platform::NotificationCenterObject* center,
                           std::string_view name, NotificationHandler handler);

}  // namespace gorvath_kelvo::menu
