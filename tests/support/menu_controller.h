#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "menu/actions.h"
#include "menu/dock_menu.h"
#include "menu/menu_state.h"
#include "menu/pin.h"
#include "menu/snapshot.h"
#include "support/capture.h"
#include "support/main_loop.h"

namespace gorvath_kelvo::testing {

/// A test with a menu controller on the current simulated desktop. Every test leaves no
/// worker running: the state is released before the controller goes.
class MenuControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = menu::controller_new(menu::dock_menu_class());
    // The main run loop is made on first use and lasts; make it before a test counts
    // descriptors.
    run_main_queue();
  }

  void TearDown() override {
    if (controller_) state().take()->release();
    controller_.reset();
  }

  menu::Exclusive<menu::MenuState>& state() { return menu::controller_state(controller_.get()); }

  platform::ObjcObject* controller() { return controller_.get(); }

  /// Starts a pin to display `id` from a fresh snapshot, as choosing the display does, and
  /// keeps it in the state. Gives the failure text of the snapshot, the target or
  /// `Pin::start`, or none.
  std::optional<std::string> start(menu::DisplayId id) {
    auto access = state().take();
    auto displays = menu::Displays::read();
    if (!displays) return displays.error();
    auto target = displays->target(id);
    if (!target) return target.error();
    auto pin = menu::Pin::start(std::move(*displays), *target, menu::dock_exit_for(controller()));
    if (!pin) return pin.error();
    access->pin.emplace(std::move(*pin));
    return std::nullopt;
  }

  /// Runs the main loop until `condition` holds for the state (looked at between two
  /// pieces of the loop's work, never inside a handler).
  bool run_until(const std::function<bool(menu::MenuState&)>& condition) {
    return run_main_until([&] { return condition(*state().take()); });
  }

  /// The state's status now.
  menu::MenuStatus status() { return state().take()->status(); }

  /// The state's message now.
  std::optional<std::string> message() { return state().take()->message; }

  platform::StrongId controller_;
};

/// A scenario with the default desktop's two displays (1 with the Dock, 2 to its right)
/// and the given further fields, e.g. `"faults": {"thread": 11}`.
inline std::string two_displays(const std::string& fields = {}) {
  std::string json = R"({"displays": [
    {"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024], "name": "Built-in Retina Display"},
    {"id": 2, "bounds": [1512, 0, 1920, 1080], "mode": [1920, 1920], "name": "27-inch Monitor"}])";
  if (!fields.empty()) json += ", " + fields;
  return json + "}";
}

/// Whether every "Dock pin" thread has gone, waiting while the system finishes threads
/// that were just joined.
inline bool no_worker_left() {
  return run_main_until([] { return threads_named("Dock pin") == 0; }, std::chrono::seconds(2));
}

/// A message the state held before the action under test.
inline constexpr const char* kEarlier = "An earlier sentence.";

/// Conditions for `run_until`.
inline bool pinned(menu::MenuState& s) { return s.status() == menu::MenuStatus::Pinned; }
inline bool worker_ended(menu::MenuState& s) { return s.pin && s.pin->finished(); }
inline bool no_pin(menu::MenuState& s) { return !s.pin; }

}  // namespace gorvath_kelvo::testing
