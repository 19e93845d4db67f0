#include <gtest/gtest.h>

#include "platform/event.h"
#include "platform/sim/event/event.h"
#include "platform/sim/run_loop/run_loop.h"
#include "support/capture.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform::sim {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using namespace std::chrono_literals;

const std::string kDisplays = R"({"id": 1, "bounds": [0, 0, 1512, 982]}, {"id": 2, "bounds": [1512, 0, 1920, 1080]})";

// The laptop and the monitor to its right, Dock on the laptop, with extra fields.
std::string desktop(const std::string& extra = "", const std::string& displays = kDisplays) {
  return R"({"displays": [)" + displays + R"(], "pointer": [700, 500], "dock": {"display": 1)" +
         (extra.empty() ? "}" : "}, " + extra) + "}";
}

std::string desktop_with_dock(const std::string& dock) {
  return R"({"displays": [)" + kDisplays + R"(], "pointer": [700, 500], "dock": )" + dock + "}";
}

void user(World& world, Point at, Point delta) {
  EventObject event{EventType::MouseMoved, at, static_cast<std::int64_t>(delta.x), static_cast<std::int64_t>(delta.y)};
  deliver(world, event, EventTapLocation::HID, PointerBy::User);
}

void drag(World& world, Point at, Point delta) {
  EventObject event{EventType::LeftMouseDragged, at, static_cast<std::int64_t>(delta.x),
                    static_cast<std::int64_t>(delta.y)};
  deliver(world, event, EventTapLocation::HID, PointerBy::Drag);
}

std::optional<DisplayId> dock_display(World& world) {
  return world.with_state([](const World::State& s) { return s.dock_display; });
}

TEST(SimulatedDock, FollowsConsecutivePushesAtItsEdge) {
  struct Row {
    const char* name;
    std::string scenario;
    std::function<void(World&)> pointer;
    DisplayId expected;
  };
  const Point bottom_of_2{2472, 1079};
  const Point down{0, 4};
  const auto twice = [=](World& w) {
    user(w, bottom_of_2, down);
    user(w, bottom_of_2, down);
  };
  const Row rows[] = {
      {"two pushes", desktop(), twice, 2},
      {"one push", desktop(), [=](World& w) { user(w, bottom_of_2, down); }, 1},
      {"a row short of the edge", desktop(),
       [=](World& w) {
         user(w, {2472, 1078.9}, down);
         user(w, {2472, 1078.9}, down);
       },
       1},
      {"no outward movement", desktop(),
       [=](World& w) {
         user(w, bottom_of_2, {4, 0});
         user(w, bottom_of_2, {0, -4});
       },
       1},
      {"interrupted by another movement", desktop(),
       [=](World& w) {
         user(w, bottom_of_2, down);
         user(w, {2000, 500}, {0, 0});
         user(w, bottom_of_2, down);
       },
       1},
      {"interrupted by a warp", desktop(),
       [=](World& w) {
         user(w, bottom_of_2, down);
         warp_mouse_cursor_position(bottom_of_2);
         user(w, bottom_of_2, down);
       },
       1},
      {"drags never push", desktop(),
       [=](World& w) {
         drag(w, bottom_of_2, down);
         drag(w, bottom_of_2, down);
       },
       1},
      {"the Dock's own display", desktop(),
       [](World& w) {
         user(w, {700, 981}, {0, 4});
         user(w, {700, 981}, {0, 4});
       },
       1},
      {"another display continues below", desktop("", kDisplays + R"(, {"id": 3, "bounds": [2000, 1080, 800, 600]})"),
       [=](World& w) {
         user(w, {2100, 1079}, {0, 4});
         user(w, {2100, 1079}, {0, 4});
       },
       1},
      {"beside the display below", desktop("", kDisplays + R"(, {"id": 3, "bounds": [2000, 1080, 800, 600]})"),
       [=](World& w) {
         user(w, {1999, 1079}, {0, 4});
         user(w, {1999, 1079}, {0, 4});
       },
       2},
      {"left edge", desktop_with_dock(R"({"display": 2, "orientation": "left"})"),
       [](World& w) {
         user(w, {0.5, 400}, {-4, 0});
         user(w, {0.5, 400}, {-4, 0});
       },
       1},
      {"left edge with a display beyond", desktop_with_dock(R"({"display": 1, "orientation": "left"})"),
       [](World& w) {
         user(w, {1512, 400}, {-4, 0});
         user(w, {1512, 400}, {-4, 0});
       },
       1},
      {"right edge", desktop_with_dock(R"({"display": 1, "orientation": "right"})"),
       [](World& w) {
         user(w, {3431, 400}, {4, 0});
         user(w, {3431, 400}, {4, 0});
       },
       2},
      {"separate Spaces off", desktop(R"("separate_spaces": false)"), twice, 1},
      {"a Dock that does not follow", desktop_with_dock(R"({"display": 1, "follows": false})"), twice, 1},
      {"three pushes needed, two made", desktop_with_dock(R"({"display": 1, "pushes": 3})"), twice, 1},
      {"three pushes needed, three made", desktop_with_dock(R"({"display": 1, "pushes": 3})"),
       [=](World& w) {
         for (int i = 0; i < 3; ++i) user(w, bottom_of_2, down);
       },
       2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    world.use_virtual_clock();
    const auto before = dock_display(world);
    row.pointer(world);
    world.advance(1s);
    EXPECT_EQ(dock_display(world), row.expected);
    EXPECT_EQ(logged(world, "dock").size(), before == row.expected ? 0u : 1u);
  }
}

TEST(SimulatedDock, ArrivesTheDelayAfterTheCallingPush) {
  auto& world = install_world(desktop());
  world.use_virtual_clock();
  user(world, {2472, 1079}, {0, 4});
  user(world, {2472, 1079}, {0, 4});
  world.advance(60ms);
  // More pushes while it is on its way do not hold it back.
  user(world, {2472, 1079}, {0, 4});
  user(world, {2472, 1079}, {0, 4});
  world.advance(59ms);
  EXPECT_EQ(dock_display(world), 1u);
  world.advance(1ms);
  EXPECT_EQ(dock_display(world), 2u);
  ASSERT_EQ(logged(world, "dock").size(), 1u);
}

TEST(SimulatedDock, ArrivesOnItsOwnWhenNobodyLooks) {
  auto& world = install_world(desktop_with_dock(R"({"display": 1, "delay_ms": 20})"));
  const auto pushed = world.elapsed();
  user(world, {2472, 1079}, {0, 4});
  user(world, {2472, 1079}, {0, 4});
  ASSERT_TRUE(testing::eventually([&] { return !logged(world, "dock").empty(); }));
  const auto arrival = logged(world, "dock")[0];
  EXPECT_EQ(arrival["display"], 2);
  // Never early: the log keeps whole microseconds.
  const double due = std::chrono::duration<double, std::milli>(pushed).count() + 20 - 0.001;
  EXPECT_GE(arrival["t"].get<double>(), due);
}

TEST(SimulatedPointer, PostsWarpsAndReadsWithTheirFaults) {
  auto& world = install_world(desktop(R"("faults": {"warp_drift": [0.5, -2]})"));
  EventSource source = event_source_create(EventSourceState::HIDSystem);
  ASSERT_TRUE(source);
  Event moved = event_create_mouse_event(source.get(), EventType::MouseMoved, {10, 20}, MouseButton::Left);
  event_set_integer_value_field(moved.get(), EventField::MouseEventDeltaX, -3);
  EXPECT_EQ(event_get_integer_value_field(moved.get(), EventField::MouseEventDeltaX), -3);
  event_post(EventTapLocation::HID, moved.get());
  Event read = event_create(source.get());
  EXPECT_EQ(event_get_location(read.get()), (Point{10, 20}));
  // An event of no pointer type moves nothing.
  event_post(EventTapLocation::HID, read.get());
  EXPECT_EQ(warp_mouse_cursor_position({100, 100}), 0);
  EXPECT_EQ(world.with_state([](const World::State& s) { return s.pointer; }), (Point{100.5, 98}));
  const auto moves = logged(world, "pointer");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["by"], "post");
  EXPECT_EQ(moves[1]["by"], "warp");
  EXPECT_EQ(moves[1]["x"], 100.5);

  install_world(
      desktop(R"("faults": {"event_source": true, "pointer_read": true, "mouse_event": true, "warp": 1004})"));
  EXPECT_FALSE(event_source_create(EventSourceState::HIDSystem));
  EXPECT_FALSE(event_create(source.get()));
  EXPECT_FALSE(event_create_mouse_event(source.get(), EventType::MouseMoved, {1, 1}, MouseButton::Left));
  EXPECT_EQ(warp_mouse_cursor_position({1, 1}), 1004);
  EXPECT_TRUE(logged(World::current(), "pointer").empty());
}

TEST(SimulatedPointer, APostTheSystemDoesNotAllowIsDropped) {
  // Posting needs its own permission, which granting Accessibility grants unless the
  // scenario says otherwise; the script can grant or withdraw it later.
  struct Row {
    const char* name;
    std::string fields;
    bool allowed;
  };
  const Row rows[] = {
      {"trusted", "", true},
      {"not trusted", R"("accessibility": false)", false},
      {"trusted, posting refused", R"("post_events": false)", false},
      {"not trusted, posting allowed", R"("accessibility": false, "post_events": true)", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(desktop(row.fields));
    EXPECT_EQ(preflight_post_event_access(), row.allowed);
    EventSource source = event_source_create(EventSourceState::HIDSystem);
    Event moved = event_create_mouse_event(source.get(), EventType::MouseMoved, {10, 20}, MouseButton::Left);
    event_post(EventTapLocation::HID, moved.get());
    EXPECT_EQ(world.with_state([](const World::State& s) { return s.pointer; }) == (Point{10, 20}), row.allowed);
    EXPECT_EQ(logged(world, "pointer").size(), row.allowed ? 1u : 0u);
    EXPECT_EQ(request_post_event_access(), row.allowed);
    EXPECT_EQ(logged(world, "post_events_prompt").size(), 1u);
    world.set_post_events(!row.allowed);
    EXPECT_EQ(preflight_post_event_access(), !row.allowed);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::platform::sim
