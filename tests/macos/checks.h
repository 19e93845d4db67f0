#pragma once

// The groups of checks, each filling its rows of the report.

#include <string>
#include <type_traits>
#include <utility>

#include "macos/report.h"

namespace gorvath_kelvo::platform::macos_tests {

/// Displays, the Dock's preferences, the trust test, CPU ticks, the process (system.cpp).
void system_facts(Report& report);
/// A class made at run time, its methods, weak references, a message to nil (system.cpp).
void runtime_classes(Report& report);
/// A timer's block on the main run loop (system.cpp).
void main_run_loop(Report& report);
/// Trust, the permission to post events, and where the system gives the hold's tap
/// (taps.cpp).
void event_permissions(Report& report);
/// Every entry of the message table against the running system's classes (messages.cpp).
void message_table(Report& report);
/// The methods the program adds to its own class against the protocols it adopts
/// (methods.cpp).
void added_methods(Report& report);
/// Every function and variable the declarations give a library, looked up in it
/// (symbols.cpp).
void declared_symbols(Report& report);
/// AppKit's and Foundation's constants against the SDK's (appkit_check.mm, generated; built
/// with the SDK only).
void appkit_constants(Report& report);

/// A number, or the value of an enumerator, as text.
template <class Number>
std::string text(Number number) {
  if constexpr (std::is_enum_v<Number>) {
    return std::to_string(std::to_underlying(number));
  } else {
    return std::to_string(number);
  }
}

}  // namespace gorvath_kelvo::platform::macos_tests
