#pragma once

// The selectors of the messages the menu's controller answers, in one place for the class that
// registers its methods and the menu that aims its items at them.

#include <string_view>

namespace gorvath_kelvo::menu {

/// The selectors of the messages the controller answers: the menu delegate's method that
/// rebuilds the menu, the actions of the menu's items, and the application delegate's method
/// called as the application ends.
inline constexpr std::string_view kMenuNeedsUpdate = "menuNeedsUpdate:";
inline constexpr std::string_view kSelectDisplay = "selectDisplay:";
inline constexpr std::string_view kUnpin = "unpin:";
inline constexpr std::string_view kOpenAccessibility = "openAccessibility:";
inline constexpr std::string_view kOpenAtLogin = "openAtLogin:";
inline constexpr std::string_view kQuit = "quit:";
inline constexpr std::string_view kApplicationWillTerminate = "applicationWillTerminate:";

}  // namespace gorvath_kelvo::menu
