// The menu-bar face's shell in-process: what `run` sets up before the event loop and takes
// down after it, and notification observers that hold their controller weakly.

#include "menu/application.h"

#include <gtest/gtest.h>

#include <thread>

#include "main/main.h"
#include "menu/dock_menu.h"
#include "menu/selectors.h"
#include "platform/appkit.h"
#include "platform/sim/world/world.h"
#include "support/main_loop.h"
#include "support/menu_controller.h"
#include "support/sim.h"

namespace gorvath_kelvo::menu {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using gorvath_kelvo::testing::run_main_queue;
using gorvath_kelvo::testing::two_displays;
using platform::sim::Center;

TEST(MenuApplication, RunSetsUpTheMenuBarAndTakesItDownWhenTheLoopReturns) {
  auto& world = install_world(two_displays(R"("cpu": 0)"));
  const long objects_before = platform::sim::live_objects().objc;
  bool checked = false;
  platform::sim::perform_on_main_thread([&] {
    // In the event loop: the observers, the status item with its labels and horse, the
    // menu attached.
    EXPECT_EQ(platform::sim::observer_count(Center::Default), 1);
    EXPECT_EQ(platform::sim::observer_count(Center::Workspace), 2);
    EXPECT_TRUE(platform::sim::has_status_item());
    platform::Menu menu = platform::sim::status_item_menu();
    EXPECT_EQ(platform::sim::menu_facts(menu.get()).size(), 7u);  // filled once already
    world.open_menu();
    world.sleep();
    world.wake();
    world.change_displays(world.with_state([](auto& s) { return s.displays; }));
    checked = true;
    // The notifications posted above are delivered before this.
    platform::sim::perform_on_main_thread([&] { world.stop_event_loop(); });
  });
  run();
  EXPECT_TRUE(checked);
  EXPECT_EQ(platform::sim::observer_count(Center::Default), 0);
  EXPECT_EQ(platform::sim::observer_count(Center::Workspace), 0);
  EXPECT_FALSE(platform::sim::has_status_item());
  EXPECT_EQ(platform::sim::live_objects().objc, objects_before);  // the controller, the menu and its items are gone
  EXPECT_EQ(platform::objc_get_class(kDockMenuClassName), dock_menu_class());

  const auto labels = logged(world, "status_item");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]["label"], "Gorvath Kelvo");
  EXPECT_EQ(labels[1]["tooltip"], "Gorvath Kelvo");
  const auto buttons = logged(world, "button");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]["png"], 0);  // the standing horse; no title
  EXPECT_EQ(logged(world, "menu").size(), 1u);
}

TEST(MenuApplication, TheClassHasItsNameProtocolsAndMethods) {
  platform::ObjcClass* cls = dock_menu_class();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(platform::objc_get_class(kDockMenuClassName), cls);
  EXPECT_EQ(platform::sim::protocols_of(cls),
            (std::vector<std::string>{"NSObject", "NSMenuDelegate", "NSApplicationDelegate"}));
  platform::StrongId controller = controller_new(cls);
  for (const std::string_view selector : {std::string_view("dealloc"), kMenuNeedsUpdate, kSelectDisplay, kUnpin,
                                          kOpenAccessibility, kOpenAtLogin, kQuit, kApplicationWillTerminate}) {
    SCOPED_TRACE(selector);
    EXPECT_TRUE(platform::sim::responds_to(controller.get(), platform::sel_register_name(selector)));
  }
}

class MenuObservers : public gorvath_kelvo::testing::MenuControllerTest {};

void count_call(MenuState& state, platform::ObjcObject*) {
  // Counts in the controller's state, which only a live controller has.
  state.message = state.message.value_or("") + "x";
}

TEST_F(MenuObservers, AHandlerRunsOnTheMainThreadOnlyWhileTheControllerLives) {
  install_world(two_displays());
  platform::NotificationCenterObject* defaults = platform::notification_center_default_center();
  platform::Observer observer =
      observe(controller(), defaults, platform::kApplicationDidChangeScreenParametersNotification, count_call);
  std::thread other([] {
    platform::sim::post_notification(Center::Default, platform::kApplicationDidChangeScreenParametersNotification);
  });
  other.join();
  platform::sim::post_notification(Center::Default, platform::kWorkspaceDidWakeNotification);  // another name
  run_main_queue();
  EXPECT_EQ(message(), "x");

  // The block does not keep the controller: once it is gone, a notification does nothing.
  const long objects = platform::sim::live_objects().objc;
  state().take()->release();
  controller_.reset();
  EXPECT_EQ(platform::sim::live_objects().objc, objects - 1);
  platform::sim::post_notification(Center::Default, platform::kApplicationDidChangeScreenParametersNotification);
  run_main_queue();
  platform::notification_center_remove_observer(defaults, observer.get());
}

TEST(MenuBarFace, NeedsTheMainThread) {
  Status outcome;
  std::thread other([&] { outcome = menu_bar_face(); });
  other.join();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "main thread required");
  EXPECT_FALSE(platform::sim::has_status_item());
}

}  // namespace
}  // namespace gorvath_kelvo::menu
