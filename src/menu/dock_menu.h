#pragma once

#include <string_view>

#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// The runtime name of the menu controller's class: its qualified type name followed by
/// the program version.
inline constexpr std::string_view kDockMenuClassName = "gorvath_kelvo::menu::DockMenu0.0.2";

/// The selectors of the controller's methods: the menu's delegate method and the actions
/// its items send.
inline constexpr std::string_view kMenuNeedsUpdate = "menuNeedsUpdate:";
inline constexpr std::string_view kSelectDisplay = "selectDisplay:";
inline constexpr std::string_view kUnpin = "unpin:";
inline constexpr std::string_view kOpenAccessibility = "openAccessibility:";
inline constexpr std::string_view kQuit = "quit:";

/// The `DockMenu` class, registered on first use in the process (an existing class of that
/// name is used): the menu's delegate method (`populate`) and the actions of its items
/// (`select_display`, `unpin`, `open_accessibility`, `quit`), under the selectors above.
platform::ObjcClass* dock_menu_class();

}  // namespace gorvath_kelvo::menu
