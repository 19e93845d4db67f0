#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "menu/exclusive.h"
#include "menu/menu_state.h"
#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// A method of a controller class: its selector and the function the runtime calls, a
/// menu delegate method or a menu item's action.
struct ControllerMethod {
  std::string_view selector;
  std::variant<platform::MenuDelegateMethod, platform::MenuActionMethod> implementation;
};

/// Defines a controller class named `name`: a subclass of NSObject adopting NSObject and
/// then NSMenuDelegate (each only when the runtime knows it), with the `dealloc` that
/// releases the controller's state and then `methods` in order, registered with the
/// runtime. When the runtime already has a class of that name, that class is given as it
/// is. Null only when there is neither.
platform::ObjcClass* define_controller_class(std::string_view name, std::span<const ControllerMethod> methods);

/// A new controller of class `cls` (from `define_controller_class`) with an empty state,
/// initialised through NSObject's `init`; an empty reference when `init` gives no object.
platform::StrongId controller_new(platform::ObjcClass* cls);

/// The controller's state behind its exclusive-access guard. `controller` must come from
/// `controller_new` and be alive.
Exclusive<MenuState>& controller_state(platform::ObjcObject* controller);

}  // namespace gorvath_kelvo::menu
