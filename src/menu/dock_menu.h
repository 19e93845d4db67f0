#pragma once

#include <span>
#include <string_view>

#include "menu/exclusive.h"
#include "menu/menu_state.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// The runtime name of the menu controller's class: its qualified type name followed by
/// the program version.
inline constexpr std::string_view kDockMenuClassName = "gorvath_kelvo::menu::DockMenu0.0.2";

/// A method of the controller class that takes one object argument.
struct ControllerMethod {
  std::string_view selector;
  platform::MethodOneObject implementation;
};

/// Defines a controller class named `name`: a subclass of NSObject adopting NSObject and
/// then NSMenuDelegate (each only when the runtime knows it), with the `dealloc` that
/// releases the controller's state and then `methods` in order, registered with the
/// runtime. When the runtime already has a class of that name, that class is given as it
/// is. Null only when there is neither.
platform::ObjcClass* define_controller_class(std::string_view name, std::span<const ControllerMethod> methods);

/// The `DockMenu` class with all its methods, registered on first use in the process (an
/// existing class of that name is used).
platform::ObjcClass* dock_menu_class();

/// A new controller of class `cls` (from `define_controller_class`) with an empty state,
/// initialised through NSObject's `init`; an empty reference when `init` gives no object.
platform::StrongId controller_new(platform::ObjcClass* cls);

/// The controller's state behind its exclusive-access guard. `controller` must come from
/// `controller_new` and be alive.
Exclusive<MenuState>& controller_state(platform::ObjcObject* controller);

}  // namespace gorvath_kelvo::menu
