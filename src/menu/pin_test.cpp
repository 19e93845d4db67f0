#include "menu/pin.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "menu/dock_menu.h"
#include "platform/sim/world/world.h"
#include "support/capture.h"
#include "support/main_loop.h"
#include "support/menu_controller.h"
#include "support/sim.h"

namespace gorvath_kelvo::menu {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::MenuControllerTest;
using gorvath_kelvo::testing::no_pin;
using gorvath_kelvo::testing::no_worker_left;
using gorvath_kelvo::testing::open_descriptors;
using gorvath_kelvo::testing::pinned;
using gorvath_kelvo::testing::run_main_queue;
using gorvath_kelvo::testing::run_main_until;
using gorvath_kelvo::testing::threads_named;
using gorvath_kelvo::testing::two_displays;
using gorvath_kelvo::testing::worker_ended;

constexpr const char* kDockRestarted = "Dock restarted. Select a display to pin Dock again.";

// The Dock never follows the pointer here, so a pin to display 2 keeps moving until it
// is released.
const std::string kDockStaysPut = two_displays(R"("dock": {"follows": false})");

using MenuPin = MenuControllerTest;

TEST_F(MenuPin, StartRecordsWhatTheMenuNeedsAndRunsTheWorker) {
  install_world(kDockStaysPut);
  const auto snapshot = Displays::read();
  ASSERT_TRUE(snapshot.has_value());
  ASSERT_EQ(start(2), std::nullopt);
  {
    auto s = state().take();
    ASSERT_TRUE(s->pin.has_value());
    const Pin& pin = *s->pin;
    EXPECT_EQ(pin.name(), "27-inch Monitor");
    EXPECT_EQ(pin.display_id(), 2u);
    EXPECT_TRUE(pin.displays() == *snapshot);
    EXPECT_EQ(pin.repin(), (RepinTarget{"27-inch Monitor", platform::sim::default_uuid(2)}));
    EXPECT_EQ(pin.dock_process_id(), 501);
    EXPECT_TRUE(pin.watched());
    EXPECT_FALSE(pin.active());
    EXPECT_EQ(s->status(), MenuStatus::Moving);
    EXPECT_TRUE(::fcntl(pin.release_socket(), F_GETFD) & FD_CLOEXEC);
  }
  // The worker names itself as it begins.
  EXPECT_TRUE(run_main_until([] { return threads_named("Dock pin") == 1; }));
}

TEST_F(MenuPin, ARepinTargetNeedsAUuidThatOnlyTheTargetCarries) {
  struct Row {
    const char* name;
    const char* scenario;
    std::optional<RepinTarget> repin;
    const char* pin_name;
  };
  const Row rows[] = {
      {"own UUID",
       R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "name": "Panel"},
                        {"id": 2, "bounds": [1512, 0, 1920, 1080], "name": "Studio", "uuid": "0f0e0d0c0b0a09080706050403020100"}]})",
       RepinTarget{"Studio", {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}, "Studio"},
      {"no UUID",
       R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "name": "Panel"},
                        {"id": 2, "bounds": [1512, 0, 1920, 1080], "name": "Studio", "uuid": null}]})",
       std::nullopt, "Studio"},
      {"UUID shared with another display",
       R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "name": "Twin", "uuid": "000000000000000000000000000000ff"},
                        {"id": 2, "bounds": [1512, 0, 1920, 1080], "name": "Twin", "uuid": "000000000000000000000000000000ff"}]})",
       std::nullopt, "Twin (Display 2)"},
      {"no screen for the display",
       R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "name": "Panel"},
                        {"id": 2, "bounds": [1512, 0, 1920, 1080], "screen": false}]})",
       RepinTarget{"Display 2", platform::sim::default_uuid(2)}, "Display 2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(row.scenario);
    ASSERT_EQ(start(2), std::nullopt);
    {
      auto s = state().take();
      EXPECT_EQ(s->pin->repin(), row.repin);
      EXPECT_EQ(s->pin->name(), row.pin_name);
      s->release();
    }
  }
}

TEST_F(MenuPin, AFailedStartLeavesNothingBehind) {
  struct Row {
    std::string scenario;
    const char* message;
  };
  const Row rows[] = {
      {two_displays(R"("dock": {"running": false})"), "Dock is starting. Select a display when it returns."},
      {two_displays(R"("faults": {"socketpair": 24})"), "Too many open files (os error 24)"},
      {two_displays(R"("faults": {"thread": 11})"), "Resource temporarily unavailable (os error 11)"},
      // The Dock is asked first, then the socket pair is made.
      {two_displays(R"("dock": {"running": false}, "faults": {"socketpair": 24, "thread": 11})"),
       "Dock is starting. Select a display when it returns."},
      {two_displays(R"("faults": {"socketpair": 24, "thread": 11})"), "Too many open files (os error 24)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scenario);
    install_world(row.scenario);
    const int descriptors = open_descriptors();
    const long objects = platform::sim::live_objects().objc;
    EXPECT_EQ(start(2), row.message);
    EXPECT_EQ(status(), MenuStatus::Off);
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(threads_named("Dock pin"), 0);  // none was started
    EXPECT_EQ(platform::sim::live_objects().objc, objects);
  }
}

TEST_F(MenuPin, ADockExitReleasesThePinItWasStartedAgainst) {
  struct Row {
    const char* name;
    std::string scenario;
    bool wait_for_hold;
  };
  const Row rows[] = {
      {"while moving", kDockStaysPut, false},
      {"while pinned", two_displays(), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    ASSERT_EQ(start(2), std::nullopt);
    if (row.wait_for_hold) {
      ASSERT_TRUE(run_until(pinned));
    }
    world.dock_restart();
    ASSERT_TRUE(run_until(no_pin));
    EXPECT_EQ(status(), MenuStatus::Off);
    EXPECT_EQ(message(), kDockRestarted);
    EXPECT_TRUE(no_worker_left());
  }
}

TEST_F(MenuPin, TheExitOfAnOlderDockTouchesNoNewerPin) {
  auto& world = install_world(two_displays());
  ASSERT_EQ(start(1), std::nullopt);
  const platform::ProcessId first_dock = state().take()->pin->dock_process_id();
  state().take()->release();
  world.dock_restart();
  ASSERT_EQ(start(1), std::nullopt);
  ASSERT_TRUE(run_until(pinned));
  EXPECT_EQ(state().take()->pin->dock_process_id(), first_dock + 1);
  EXPECT_EQ(message(), std::nullopt);

  // Should a handler for the old process still run, the process ids differ.
  state().take()->message = "Unrelated.";
  dock_exited(*state().take(), first_dock);
  EXPECT_EQ(status(), MenuStatus::Pinned);
  EXPECT_EQ(message(), "Unrelated.");

  state().take()->release();
  dock_exited(*state().take(), first_dock + 1);
  EXPECT_EQ(status(), MenuStatus::Off);
  EXPECT_EQ(message(), std::nullopt);
}

TEST_F(MenuPin, AHoldThatEndsByItselfHasEndedBeforeItsTapIsGone) {
  // The system disables the tap of a pin in force: the worker publishes its end before it
  // takes the tap down, so a menu that looks once the tap is gone finds the pin ended, never
  // still in force.
  auto& world = install_world(two_displays());
  ASSERT_EQ(start(1), std::nullopt);
  ASSERT_TRUE(run_until(pinned));
  // What a menu opened the moment the tap is gone would find.
  const Pin* pin = &*state().take()->pin;
  std::atomic<int> removals{0};
  std::atomic<bool> ended_by_then{false};
  world.with_state([&](platform::sim::World::State& s) {
    s.after_tap_removed = [&](platform::sim::World::State&) {
      ended_by_then = pin->finished();
      ++removals;
    };
  });
  world.disable_taps(true);
  // The pin is left where it is until the look is over: collecting it moves it.
  ASSERT_TRUE(gorvath_kelvo::testing::eventually([&] { return removals.load() == 1; }));
  EXPECT_TRUE(ended_by_then);
  world.with_state([](platform::sim::World::State& s) { s.after_tap_removed = nullptr; });
  ASSERT_TRUE(run_until(worker_ended));
  state().take()->refresh();
  EXPECT_EQ(removals, 1);
  EXPECT_EQ(status(), MenuStatus::Off);
  EXPECT_EQ(message(), "event tap disabled; lock released. Select a display to try again.");
}

TEST_F(MenuPin, TheWatchDoesNotKeepTheControllerAlive) {
  auto& world = install_world(two_displays());
  ASSERT_EQ(start(1), std::nullopt);
  ASSERT_TRUE(run_until(pinned));
  ASSERT_EQ(threads_named("Dock pin"), 1);

  // The controller goes with its pin in force: the pin is let go of without a release,
  // and closing its release socket ends the hold of the detached worker.
  platform::ObjcObject* weak = nullptr;
  platform::objc_init_weak(&weak, controller());
  controller_.reset();
  EXPECT_FALSE(platform::objc_load_weak_retained(&weak));
  platform::objc_destroy_weak(&weak);
  EXPECT_TRUE(no_worker_left());

  // The watch was released but not cancelled: the Dock's exit still reaches its handler,
  // which finds no controller.
  world.dock_restart();
  run_main_queue();
}

}  // namespace
}  // namespace gorvath_kelvo::menu
