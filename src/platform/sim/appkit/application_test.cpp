// The simulated application framework: the status item's menu as the world opens it and
// chooses from it, notification delivery, views and their metrics, URLs.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/appkit.h"
#include "platform/posix.h"
#include "platform/runtime.h"
#include "platform/sim/appkit/application.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/runtime.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform {
namespace {

using namespace std::chrono_literals;
using gorvath_kelvo::testing::install_default_world;
using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::Json;
using gorvath_kelvo::testing::logged;

// A delegate and action target written the way the program writes its controller: a
// runtime class whose instances point at a C++ record.
struct Recorder {
  std::function<void(MenuObject* menu)> update;
  std::vector<long> picked;
  bool picked_on_main = true;
  int updates = 0;
};

Recorder*& recorder_of(ObjcObject* self) { return *static_cast<Recorder**>(object_get_indexed_ivars(self)); }

void recorder_update(ObjcObject* self, Selector, MenuObject* menu) {
  Recorder* r = recorder_of(self);
  ++r->updates;
  if (r->update) r->update(menu);
}

void recorder_picked(ObjcObject* self, Selector, MenuItemObject* item) {
  Recorder* r = recorder_of(self);
  r->picked.push_back(menu_item_tag(item));
  r->picked_on_main = r->picked_on_main && is_main_thread();
}

ObjcClass* recorder_class() {
  static ObjcClass* const cls = [] {
    ObjcClass* c = objc_allocate_class_pair(objc_get_class("NSObject"), "SimAppKitTestRecorder");
    class_add_method(c, sel_register_name("menuNeedsUpdate:"), recorder_update);
    class_add_method(c, sel_register_name("picked:"), recorder_picked);
    objc_register_class_pair(c);
    return c;
  }();
  return cls;
}

StrongId make_recorder(Recorder& record) {
  StrongId object = class_create_instance(recorder_class(), sizeof(Recorder*));
  recorder_of(object.get()) = &record;
  return object;
}

MenuItem plain_item(std::string_view title, const char* action, ObjcObject* target, long tag = 0) {
  MenuItem item = menu_item_init_with_title(title, action != nullptr ? sel_register_name(action) : nullptr, "");
  menu_item_set_target(item.get(), target);
  menu_item_set_tag(item.get(), tag);
  return item;
}

// A status item with a menu whose delegate and target is the recorder.
struct StatusMenu {
  StatusItem status_item;
  Menu menu;
  StrongId controller;

  StatusMenu(Recorder& record, bool autoenables) {
    controller = make_recorder(record);
    menu = menu_new();
    menu_set_autoenables_items(menu.get(), autoenables);
    menu_set_delegate(menu.get(), controller.get());
    status_item = status_bar_status_item_with_length(status_bar_system_status_bar(), kVariableStatusItemLength);
    status_item_set_menu(status_item.get(), menu.get());
  }
};

// The header the program shows: a label and a tinted symbol in a container view.
View header_view(std::string_view text, std::string_view symbol, Color tint) {
  View label = text_field_label_with_string(text);
  View container = view_init_with_frame({0, 0, 100, 30});
  view_add_subview(container.get(), label.get());
  Image image = image_with_system_symbol_name(symbol, std::nullopt);
  if (image) {
    View image_view = image_view_with_image(image.get());
    image_view_set_content_tint_color(image_view.get(), tint.get());
    view_add_subview(container.get(), image_view.get());
  }
  return container;
}

TEST(SimMenu, OpeningAsksTheDelegateFirstAndLogsTheMenuItemForItem) {
  auto& world = install_default_world();
  Recorder record;
  StatusMenu status(record, false);
  record.update = [&](MenuObject* menu) {
    menu_remove_all_items(menu);
    MenuItem header = plain_item("Pinned to Studio", nullptr, status.controller.get());
    menu_item_set_enabled(header.get(), false);
    View view = header_view("Pinned to Studio", "pin.fill", color_control_accent_color());
    menu_item_set_view(header.get(), view.get());
    menu_add_item(menu, header.get());
    MenuItem no_symbol = plain_item("No symbol", nullptr, status.controller.get());
    menu_item_set_enabled(no_symbol.get(), false);
    View bare = header_view("No symbol", "no.such.symbol", color_secondary_label_color());
    menu_item_set_view(no_symbol.get(), bare.get());
    menu_add_item(menu, no_symbol.get());
    MenuItem separator = menu_item_separator_item();
    menu_add_item(menu, separator.get());
    MenuItem display = plain_item("Studio", "picked:", status.controller.get(), 4294967295L);
    menu_item_set_state(display.get(), ControlState::On);
    menu_add_item(menu, display.get());
  };
  world.open_menu();
  EXPECT_EQ(record.updates, 1);
  auto menus = logged(world, "menu");
  ASSERT_EQ(menus.size(), 1u);
  const Json expected = Json::parse(R"([
    {"title": "Pinned to Studio", "enabled": false, "action": null, "tag": 0, "checked": false,
     "view": {"text": "Pinned to Studio", "symbol": "pin.fill", "tint": "controlAccentColor"}},
    {"title": "No symbol", "enabled": false, "action": null, "tag": 0, "checked": false,
     "view": {"text": "No symbol", "symbol": null, "tint": null}},
    {"separator": true},
    {"title": "Studio", "enabled": true, "action": "picked:", "tag": 4294967295, "checked": true}
  ])");
  EXPECT_EQ(menus[0]["items"], expected);
  EXPECT_TRUE(logged(world, "choose").empty());
}

TEST(SimMenu, ChoosingRunsTheActionOnItsTargetOrIsRefused) {
  struct Row {
    const char* title;
    bool autoenables;
    bool ok;
    std::vector<long> picked;
  };
  const Row rows[] = {
      {"Enabled", false, true, {7}},
      {"Disabled", false, false, {}},
      {"Missing", false, false, {}},
      {"", false, false, {}},  // a separator has no title to choose
      // With automatic enabling, the target's answer decides, not the enabled flag.
      {"Disabled", true, true, {8}},
      {"Target does not respond", true, false, {}},
      {"No action", true, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.title) + (row.autoenables ? ", autoenabling" : ""));
    auto& world = install_default_world();
    Recorder record;
    StatusMenu status(record, row.autoenables);
    record.update = [&](MenuObject* menu) {
      menu_remove_all_items(menu);
      MenuItem enabled = plain_item("Enabled", "picked:", status.controller.get(), 7);
      menu_add_item(menu, enabled.get());
      MenuItem disabled = plain_item("Disabled", "picked:", status.controller.get(), 8);
      menu_item_set_enabled(disabled.get(), false);
      menu_add_item(menu, disabled.get());
      MenuItem separator = menu_item_separator_item();
      menu_add_item(menu, separator.get());
      MenuItem stranger = plain_item("Target does not respond", "unknown:", status.controller.get(), 9);
      menu_add_item(menu, stranger.get());
      MenuItem no_action = plain_item("No action", nullptr, status.controller.get(), 10);
      menu_add_item(menu, no_action.get());
    };
    world.choose(row.title);
    EXPECT_EQ(record.updates, 1);
    auto chosen = logged(world, "choose");
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]["title"], row.title);
    EXPECT_EQ(chosen[0]["ok"], row.ok);
    EXPECT_EQ(record.picked, row.picked);
    EXPECT_TRUE(record.picked_on_main);
    // The menu is logged before the choice.
    auto lines = world.log_lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[lines.size() - 2])["event"], "menu");
  }
}

TEST(SimMenu, TargetsAndDelegatesAreWeak) {
  auto& world = install_default_world();
  Recorder record;
  StatusMenu status(record, false);
  MenuItem item = plain_item("Go", "picked:", status.controller.get(), 3);
  menu_add_item(status.menu.get(), item.get());
  item.reset();
  status.controller.reset();  // the menu and its item do not keep it
  world.choose("Go");
  EXPECT_EQ(record.updates, 0);
  EXPECT_TRUE(record.picked.empty());
  auto chosen = logged(world, "choose");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["ok"], true);  // enabled by its own flag; the action goes nowhere
}

TEST(SimMenu, WithoutAStatusItemNothingOpens) {
  auto& world = install_default_world();
  ASSERT_FALSE(sim::has_status_item());
  world.open_menu();
  world.choose("Quit");
  EXPECT_TRUE(logged(world, "menu").empty());
  auto chosen = logged(world, "choose");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["ok"], false);
}

TEST(SimMenu, ItemsLiveAsLongAsTheMenuHoldsThem) {
  install_default_world();
  const long before = sim::live_objects().objc;
  {
    Menu menu = menu_new();
    for (int i = 0; i < 3; ++i) {
      MenuItem item = menu_item_init_with_title("x", nullptr, "");
      View view = view_init_with_frame({});
      menu_item_set_view(item.get(), view.get());
      menu_add_item(menu.get(), item.get());
    }
    EXPECT_EQ(sim::live_objects().objc, before + 4);
    menu_remove_all_items(menu.get());
    EXPECT_EQ(sim::live_objects().objc, before + 1);
    MenuItem separator = menu_item_separator_item();
    menu_add_item(menu.get(), separator.get());
  }
  EXPECT_EQ(sim::live_objects().objc, before);
}

TEST(SimStatusItem, TooltipAndLabelAreLoggedAndTheButtonCanBeMissing) {
  {
    auto& world = install_default_world();
    StatusItem item = status_bar_status_item_with_length(status_bar_system_status_bar(), kVariableStatusItemLength);
    ButtonObject* button = status_item_button(item.get());
    ASSERT_NE(button, nullptr);
    button_set_accessibility_label(button, "Gorvath Kelvo");
    button_set_tool_tip(button, "Gorvath Kelvo");
    button_set_tool_tip(button, "Gorvath Kelvo");  // unchanged: not logged again
    auto labels = logged(world, "status_item");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]["label"], "Gorvath Kelvo");
    EXPECT_TRUE(labels[0]["tooltip"].is_null());
    EXPECT_EQ(labels[1]["tooltip"], "Gorvath Kelvo");
    EXPECT_EQ(labels[1]["label"], "Gorvath Kelvo");
    EXPECT_TRUE(sim::has_status_item());
  }
  EXPECT_FALSE(sim::has_status_item());  // released: gone from the menu bar
  install_world(R"({"faults": {"status_button": true}})");
  StatusItem item = status_bar_status_item_with_length(status_bar_system_status_bar(), kVariableStatusItemLength);
  EXPECT_EQ(status_item_button(item.get()), nullptr);
}

TEST(SimViews, LabelsFitTheirTextByTheSimulatedMetrics) {
  struct Row {
    const char* text;
    double size;
    double width;
    double height;
  };
  const Row rows[] = {
      {"Dock pinning off", 12, 16 * 7, 16},
      {"Moving Dock to Studio\u2026", 12, 22 * 7, 16},  // the ellipsis is one character
      {"", 12, 0, 16},
      {"abc", 24, 3 * 14, 32},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    View label = text_field_label_with_string(row.text);
    Font font = font_system_font_of_size(row.size, FontWeight::Semibold);
    control_set_font(label.get(), font.get());
    view_set_frame_origin(label.get(), {35, 7});
    control_size_to_fit(label.get());
    EXPECT_EQ(view_frame(label.get()), (Rect{35, 7, row.width, row.height}));
  }
}

TEST(SimViews, SymbolImagesByName) {
  for (const char* name : {"pin", "pin.fill", "arrow.right.circle", "clock"}) {
    SCOPED_TRACE(name);
    Image image = image_with_system_symbol_name(name, std::nullopt);
    ASSERT_TRUE(image);
    View view = image_view_with_image(image.get());
    EXPECT_EQ(sim::view_facts(view.get()).symbol, name);
  }
  EXPECT_FALSE(image_with_system_symbol_name("Pin", std::nullopt));
  EXPECT_FALSE(image_with_system_symbol_name("", std::nullopt));
}

TEST(SimNotifications, DeliveredOnTheMainQueueOfTheirOwnCenterUntilRemoved) {
  auto& world = install_default_world();
  NotificationCenterObject* defaults = notification_center_default_center();
  NotificationCenterObject* workspace_center = workspace_notification_center(workspace_shared_workspace());
  OperationQueueObject* main = operation_queue_main_queue();
  std::vector<std::string> heard;
  bool all_on_main = true;
  auto listen = [&](NotificationCenterObject* center, std::string_view name) {
    return notification_center_add_observer(center, name, main, [&, name = std::string(name)] {
      heard.push_back(name);
      all_on_main = all_on_main && is_main_thread();
    });
  };
  Observer screens = listen(defaults, kApplicationDidChangeScreenParametersNotification);
  Observer sleep = listen(workspace_center, kWorkspaceWillSleepNotification);
  Observer wake = listen(workspace_center, kWorkspaceDidWakeNotification);
  // Posted on the default center, sleep is not heard.
  Observer wrong_center = listen(defaults, kWorkspaceWillSleepNotification);

  std::thread script([&] {
    world.sleep();
    world.change_displays({world.with_state([](auto& s) { return s.displays[0]; })});
    world.wake();
  });
  script.join();
  sim::run_loop_run_until(world.elapsed() + 2s, [&] { return heard.size() >= 3; });
  EXPECT_EQ(heard, (std::vector<std::string>{"NSWorkspaceWillSleepNotification",
                                             "NSApplicationDidChangeScreenParametersNotification",
                                             "NSWorkspaceDidWakeNotification"}));
  EXPECT_TRUE(all_on_main);

  notification_center_remove_observer(workspace_center, sleep.get());
  notification_center_remove_observer(workspace_center, wake.get());
  notification_center_remove_observer(defaults, screens.get());
  notification_center_remove_observer(defaults, wrong_center.get());
  EXPECT_EQ(sim::observer_count(sim::Center::Default), 0);
  EXPECT_EQ(sim::observer_count(sim::Center::Workspace), 0);
  world.sleep();
  sim::run_loop_run_until(world.elapsed() + 100ms);
  EXPECT_EQ(heard.size(), 3u);
}

TEST(SimNotifications, AQueuedDeliveryOfARemovedObserverDoesNothing) {
  auto& world = install_default_world();
  NotificationCenterObject* defaults = notification_center_default_center();
  OperationQueueObject* main = operation_queue_main_queue();
  int heard = 0;
  Observer observer = notification_center_add_observer(defaults, kApplicationDidChangeScreenParametersNotification,
                                                       main, [&] { ++heard; });
  sim::post_notification(sim::Center::Default, kApplicationDidChangeScreenParametersNotification);
  notification_center_remove_observer(defaults, observer.get());
  sim::run_loop_run_until(world.elapsed() + 100ms);
  EXPECT_EQ(heard, 0);
}

TEST(SimDisplays, TheDockLeavesADisplayThatGoesAway) {
  auto& world = install_world(R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982]},
                                               {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
                                  "dock": {"display": 2}})");
  auto displays = world.with_state([](auto& s) { return s.displays; });
  world.change_displays({displays[1], displays[0]});  // rearranged: the Dock stays
  EXPECT_TRUE(logged(world, "dock").empty());
  world.change_displays({displays[0]});  // unplugged
  auto moved = logged(world, "dock");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0]["display"], 1);
  EXPECT_EQ(world.with_state([](auto& s) { return s.dock_display; }), 1u);
  world.set_orientation(std::string("left"));
  EXPECT_EQ(world.with_state([](auto& s) { return sim::World::tile_list_frame(s); }),
            (Rect{0, (982 - 900) / 2.0, 64, 900}));
}

TEST(SimWorkspace, UrlsFromStringsAndOpening) {
  struct Row {
    const char* text;
    bool valid;
  };
  const Row rows[] = {
      {"x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility", true},
      {"https://example.com/a%20b", true},
      {"", false},
      {"has space", false},
      {"caf\u00e9", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(static_cast<bool>(url_with_string(row.text)), row.valid);
  }
  auto& world = install_default_world();
  Url url = url_with_string(rows[0].text);
  EXPECT_TRUE(workspace_open_url(workspace_shared_workspace(), url.get()));
  auto opened = logged(world, "open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], rows[0].text);
}

TEST(SimScript, MenuStepsRunOnTheMainThreadAndTheScriptWaitsForThem) {
  auto& world = install_world(R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982]},
                                               {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
      "dock": {"display": 2}, "cpu": 0,
      "script": [{"choose": "Go"}, {"displays": [{"id": 1, "bounds": [0, 0, 1512, 982]}]},
                 {"sleep": true}, {"dock": "restart"}, {"cpu": 50}, {"separate_spaces": false},
                 {"accessibility": false}, {"orientation": "right"}, {"open_menu": true}]})");
  Recorder record;
  StatusMenu status(record, false);
  std::size_t displays_when_chosen = 0;
  record.update = [&](MenuObject* menu) {
    menu_remove_all_items(menu);
    MenuItem item = plain_item("Go", "picked:", status.controller.get(), 1);
    menu_add_item(menu, item.get());
    if (record.updates == 1) displays_when_chosen = world.with_state([](auto& s) { return s.displays.size(); });
  };
  NotificationCenterObject* defaults = notification_center_default_center();
  NotificationCenterObject* workspace_center = workspace_notification_center(workspace_shared_workspace());
  OperationQueueObject* main = operation_queue_main_queue();
  std::vector<std::string> heard;
  Observer screens = notification_center_add_observer(defaults, kApplicationDidChangeScreenParametersNotification, main,
                                                      [&] { heard.push_back("screens"); });
  Observer sleep = notification_center_add_observer(workspace_center, kWorkspaceWillSleepNotification, main,
                                                    [&] { heard.push_back("sleep"); });
  world.start_script();
  sim::run_loop_run_until(world.elapsed() + 5s, [&] { return record.updates == 2; });
  EXPECT_EQ(record.picked, std::vector<long>{1});
  EXPECT_EQ(displays_when_chosen, 2u);  // the next step waited for the choice
  EXPECT_EQ(heard, (std::vector<std::string>{"screens", "sleep"}));
  world.with_state([](const sim::World::State& s) {
    EXPECT_EQ(s.displays.size(), 1u);
    EXPECT_EQ(s.dock_display, 1u);
    EXPECT_EQ(s.dock.pid, 502);
    EXPECT_TRUE(s.dock.running);
    EXPECT_EQ(s.cpu, 50.0);
    EXPECT_FALSE(s.separate_spaces);
    EXPECT_FALSE(s.accessibility);
    EXPECT_EQ(sim::World::dock_edge(s.dock.orientation), sim::World::DockEdge::Right);
  });
  EXPECT_EQ(logged(world, "menu").size(), 2u);
  notification_center_remove_observer(defaults, screens.get());
  notification_center_remove_observer(workspace_center, sleep.get());
}

TEST(SimApplication, TheEventLoopRunsUntilStopped) {
  auto& world = install_default_world();
  ApplicationObject* application = shared_application();
  int ran = 0;
  sim::perform_on_main_thread([&] { ++ran; });
  std::thread other([&] {
    sim::perform_on_main_thread([&] {
      ++ran;
      world.stop_event_loop();
    });
  });
  // Nothing but queued work to serve: a bare run loop would return at once.
  application_run(application);
  other.join();
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
