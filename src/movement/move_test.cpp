/*
 * Tests the Dock mover against a simulated world. Each test installs a world from a JSON scenario,
 * runs `move_to` on the world's virtual clock, then checks the result, the progress text, the
 * world's log of pointer placements and Dock moves, and where the pointer ended. A scenario's
 * `faults` make single system calls fail. `hand` hooks every pointer read so a row can act as the
 * user would at a chosen read. Read 0 is the home read, reads 1 onward are the per-step checks,
 * and the finish adds two more.
 */
#include "movement/move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dock/orientation.h"
#include "layout/active_displays.h"
#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::movement {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using layout::Edge;
using layout::Point;
using platform::sim::World;

// Worked example for the first Right row: x = 1512 + 1920 − 1 − 12 = 3419 and y = 0 + 1080 * 0.5 =
// 540. From step 4 on, the offset is 0, so steps 4 and 66 both give 3431. The last row uses odd
// sizes, so the centre is 1511 * 0.5 = 755.5 and y is 981 − 1 = 980.
TEST(StepEvent, ApproachesTheEdgeFromInsideAndStaysOnItsOutermostLine) {
  struct Row {
    Edge edge;
    layout::Rect bounds;
    int step;
    StepEvent expected;
  };
  const layout::Rect right_of_laptop{1512, 0, 1920, 1080};
  const layout::Rect left_of_main{-1920, 0, 1920, 1080};
  const layout::Rect laptop{0, 0, 1512, 982};
  const Row rows[] = {
      {Edge::Right, right_of_laptop, 0, {{3419, 540}, 4, 0}},
      {Edge::Right, right_of_laptop, 1, {{3423, 540}, 4, 0}},
      {Edge::Right, right_of_laptop, 2, {{3427, 540}, 4, 0}},
      {Edge::Right, right_of_laptop, 3, {{3430, 540}, 4, 0}},
      {Edge::Right, right_of_laptop, 4, {{3431, 540}, 4, 0}},
      {Edge::Right, right_of_laptop, 66, {{3431, 540}, 4, 0}},
      {Edge::Left, left_of_main, 0, {{-1908, 540}, -4, 0}},
      {Edge::Left, left_of_main, 1, {{-1912, 540}, -4, 0}},
      {Edge::Left, left_of_main, 2, {{-1916, 540}, -4, 0}},
      {Edge::Left, left_of_main, 3, {{-1919, 540}, -4, 0}},
      {Edge::Left, left_of_main, 4, {{-1920, 540}, -4, 0}},
      {Edge::Bottom, laptop, 0, {{756, 969}, 0, 4}},
      {Edge::Bottom, laptop, 1, {{756, 973}, 0, 4}},
      {Edge::Bottom, laptop, 2, {{756, 977}, 0, 4}},
      {Edge::Bottom, laptop, 3, {{756, 980}, 0, 4}},
      {Edge::Bottom, laptop, 4, {{756, 981}, 0, 4}},
      {Edge::Bottom, {0, 0, 1511, 981}, 5, {{755.5, 980}, 0, 4}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(layout::edge_name(row.edge)) + " step " + std::to_string(row.step));
    const StepEvent got = step_event(row.bounds, row.edge, row.step);
    EXPECT_EQ(got.position, row.expected.position);
    EXPECT_EQ(got.delta_x, row.expected.delta_x);
    EXPECT_EQ(got.delta_y, row.expected.delta_y);
  }
}

TEST(AtPosition, AllowsLessThanOnePointInEachAxis) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    Point reading;
    bool expected;
  };
  const Point position{800, 600};
  const Row rows[] = {
      {{800, 600}, true},  {{800.5, 599.5}, true}, {{800.999, 600.999}, true},
      {{801, 600}, false}, {{800, 599}, false},    {{799, 600}, false},
      {{nan, 600}, false}, {{800, nan}, false},    {{-800, 600}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.reading.x << ", " << row.reading.y);
    EXPECT_EQ(at_position(row.reading, position), row.expected);
  }
  EXPECT_FALSE(at_position({800, 600}, {nan, 600}));
}

// The default arrangement (a laptop panel and a monitor to its right, Dock at the bottom of
// the laptop, pointer at (700, 500)) with extra scenario fields.
std::string desktop(const std::string& extra = "") {
  // `extra` is spliced in after a comma before the closing brace, so it must be bare `"key":
  // value` fields with no enclosing braces.
  std::string text = R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true},
                                      {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
                         "pointer": [700, 500])";
  if (!extra.empty()) text += ", " + extra;
  return text + "}";
}

struct Moved {
  Status result;
  std::string out;
};

// Runs the mover on the current world, on its virtual clock, as the command line would.
Moved move(World& world, layout::DisplayId target, bool stop = false) {
  // With the virtual clock, the 30 ms pace and the 2 s limit count simulated time, so the elapsed
  // time in the progress line is exact (270ms).
  world.use_virtual_clock();
  const auto screens = layout::screens_from_ids(*layout::active_display_ids());
  const auto edge = dock::orientation();
  EXPECT_TRUE(edge.has_value());
  const layout::Screen* screen = nullptr;
  for (const auto& s : screens) {
    if (s.id == target) screen = &s;
  }
  EXPECT_NE(screen, nullptr);
  // A flag that is already set makes `move_to` fail with "move cancelled" before the first step,
  // but only after it has read the home position.
  std::atomic<bool> flag{stop};
  std::string out;
  Status result =
      move_to(screens, *screen, edge.value_or(Edge::Bottom), flag, [&out](std::string_view line) { out += line; });
  return {result, out};
}

// The pointer placements of the log made in one way ("post", "warp", "user").
std::vector<Point> placements(const World& world, const std::string& by) {
  std::vector<Point> out;
  // Each pointer entry in the log records who placed it in "by": the mover's posts, its warp home,
  // or the user.
  for (const auto& event : logged(world, "pointer")) {
    if (event["by"] == by) out.push_back({event["x"].get<double>(), event["y"].get<double>()});
  }
  return out;
}

Point pointer(World& world) {
  return world.with_state([](const World::State& s) { return s.pointer; });
}

constexpr const char* kRestoredHome =
    "Pointer restored: CGPoint { x: 700.0, y: 500.0 } -> CGPoint { x: 700.0, y: 500.0 }\n";

// Display 2's bottom-edge centre is x = 1512 + 1920 * 0.5 = 2472. The y values are 1080 − 1 − 12 =
// 1067, then 1071, 1075 and 1078, then 1079 for every later step. Nine posts at 30 ms each give
// the 270ms.
TEST(MoveTo, MovesTheDockAndPutsThePointerBack) {
  auto& world = install_world(desktop());
  const Moved moved = move(world, 2);
  ASSERT_TRUE(moved.result.has_value()) << moved.result.error();
  // Pushes at the 5th and 6th events call the Dock; it arrives 120 ms after the 6th.
  EXPECT_EQ(moved.out, std::string(kRestoredHome) + "Dock moved to display 2 in 270ms\n");
  const std::vector<Point> expected_posts{{2472, 1067}, {2472, 1071}, {2472, 1075}, {2472, 1078}, {2472, 1079},
                                          {2472, 1079}, {2472, 1079}, {2472, 1079}, {2472, 1079}};
  EXPECT_EQ(placements(world, "post"), expected_posts);
  EXPECT_EQ(placements(world, "warp"), (std::vector<Point>{{700, 500}}));
  ASSERT_EQ(logged(world, "dock").size(), 1u);
  EXPECT_EQ(logged(world, "dock")[0]["display"], 2);
  EXPECT_EQ(pointer(world), (Point{700, 500}));
}

// Each of these rows fails or returns before the home read, so the log has neither pointer
// placements nor Dock moves. In the stacked scenario, display 3 starts at y = 1080, directly below
// display 2. In "already there", the default Dock is already on display 1.
TEST(MoveTo, PreparationFailuresLeaveThePointerAlone) {
  struct Row {
    const char* name;
    std::string scenario;
    layout::DisplayId target;
    Status expected;
    std::string out;
  };
  const std::string stacked = R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982]},
                                               {"id": 2, "bounds": [1512, 0, 1920, 1080]},
                                               {"id": 3, "bounds": [1512, 1080, 1920, 1080]}]})";
  const Row rows[] = {
      {"shared midpoint", stacked, 2, fail("target edge midpoint is shared"), ""},
      {"already there", desktop(), 1, {}, "Dock already on display 1\n"},
      {"not trusted", desktop(R"("accessibility": false)"), 2, fail("Accessibility permission required"), ""},
      {"no event source", desktop(R"("faults": {"event_source": true})"), 2, fail("cannot create event source"), ""},
      {"pointer unreadable", desktop(R"("faults": {"pointer_read": true})"), 2, fail("cannot read pointer"), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    const Point before = pointer(world);
    const Moved moved = move(world, row.target);
    EXPECT_EQ(moved.result, row.expected);
    EXPECT_EQ(moved.out, row.out);
    EXPECT_TRUE(logged(world, "pointer").empty());
    EXPECT_TRUE(logged(world, "dock").empty());
    EXPECT_EQ(pointer(world), before);
  }
}

// After the loop, `finish` always runs. It reports the restore even when the move failed, unless
// the warp itself fails or misses home; then it returns before any progress line. In that case the
// pointer stays at the last post (2472, 1079), or wherever the drift put it. With no pointer
// event, nothing is posted, so the pointer is still at home when `finish` checks it.
TEST(MoveTo, EveryOutcomeOfTheStepsGoesThroughTheFinish) {
  struct Row {
    const char* name;
    std::string scenario;
    bool stop;
    Status expected;
    std::string out;
    std::size_t posts;
    Point pointer_after;
  };
  const Row rows[] = {
      {"stop flag already set", desktop(), true, fail("move cancelled"), kRestoredHome, 0, {700, 500}},
      // Steps begin every 30 ms: the one at 1980 ms is the last taken, at 2010 ms none is.
      {"Dock never follows",
       desktop(R"("dock": {"follows": false})"),
       false,
       fail("timed out waiting for observed Dock"),
       kRestoredHome,
       67,
       {700, 500}},
      {"separate Spaces off",
       desktop(R"("separate_spaces": false)"),
       false,
       fail("timed out waiting for observed Dock"),
       kRestoredHome,
       67,
       {700, 500}},
      {"no pointer event",
       desktop(R"("faults": {"mouse_event": true})"),
       false,
       fail("cannot create pointer event"),
       kRestoredHome,
       0,
       {700, 500}},
      {"warp refused",
       desktop(R"("faults": {"warp": 1000})"),
       false,
       fail("pointer restore failed: 1000"),
       "",
       9,
       {2472, 1079}},
      {"warp refused, negative code",
       desktop(R"("faults": {"warp": -5})"),
       false,
       fail("pointer restore failed: -5"),
       "",
       9,
       {2472, 1079}},
      {"warp lands a point off",
       desktop(R"("faults": {"warp_drift": [1, 0]})"),
       false,
       fail("unexpected final pointer: CGPoint { x: 701.0, y: 500.0 }"),
       "",
       9,
       {701, 500}},
      {"warp lands within tolerance",
       desktop(R"("faults": {"warp_drift": [0.5, -0.5]})"),
       false,
       {},
       "Pointer restored: CGPoint { x: 700.0, y: 500.0 } -> CGPoint { x: 700.5, y: 499.5 }\n"
       "Dock moved to display 2 in 270ms\n",
       9,
       {700.5, 499.5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    const Moved moved = move(world, 2, row.stop);
    EXPECT_EQ(moved.result, row.expected);
    EXPECT_EQ(moved.out, row.out);
    EXPECT_EQ(placements(world, "post").size(), row.posts);
    EXPECT_EQ(pointer(world), row.pointer_after);
  }
}

// The user's hand: before the n-th read of the pointer (0: home), `act` may move it.
void hand(World& world, std::function<void(int read, World::State&)> act) {
  // The counter lives in the mutable lambda, so it counts every read of one move from 0. A new
  // `hand` call starts again at 0.
  world.with_state([&](World::State& s) {
    s.before_pointer_read = [act = std::move(act), read = 0](World::State& state) mutable { act(read++, state); };
  });
}

// Read 3 breaks the loop, so read 4 is the first read in `finish` and read 11 (after nine step
// reads) is the one after the warp. If the pointer is left away, the result is `kRetained` with no
// warp. If it is put back at `last` before read 4, the move warps home and keeps the cancellation.
// If the pointer is still unreadable in `finish`, the move returns before warping, so the pointer
// stays at step 1's post.
TEST(MoveTo, NoticesTheUsersHand) {
  // Read 3 is the check before step 2, when the last requested position is step 1's.
  const Point last{2472, 1071};
  struct Row {
    const char* name;
    std::function<void(int, World::State&)> act;
    Status expected;
    std::string out;
    Point pointer_after;
  };
  const Row rows[] = {
      {"moved away and left there",
       [](int read, World::State& s) {
         if (read == 3) s.pointer = {100, 100};
       },
       fail("cancelled by pointer input; retained CGPoint { x: 100.0, y: 100.0 } (last requested CGPoint { x: "
            "2472.0, y: 1071.0 })"),
       "",
       {100, 100}},
      {"moved away and back before the finish",
       [last](int read, World::State& s) {
         if (read == 3) s.pointer = {100, 100};
         if (read == 4) s.pointer = last;
       },
       fail("cancelled by pointer input"),
       kRestoredHome,
       {700, 500}},
      {"moved by less than a point",
       [last](int read, World::State& s) {
         if (read == 3) s.pointer = {last.x + 0.5, last.y - 0.5};
       },
       {},
       std::string(kRestoredHome) + "Dock moved to display 2 in 270ms\n",
       {700, 500}},
      {"pointer unreadable during the steps",
       [](int read, World::State& s) {
         if (read == 3) s.faults.pointer_read = true;
       },
       fail("cannot read pointer"), "", last},
      {"pointer unreadable after the warp",
       [](int read, World::State& s) {
         if (read == 11) s.faults.pointer_read = true;
       },
       fail("cannot read pointer"),
       "",
       {700, 500}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(desktop());
    hand(world, row.act);
    const Moved moved = move(world, 2);
    EXPECT_EQ(moved.result, row.expected);
    EXPECT_EQ(moved.out, row.out);
    EXPECT_EQ(pointer(world), row.pointer_after);
  }
}

// The flag is set at read 3, before step 2's push. Step 2 still posts and looks at the Dock, and
// the flag is only checked after `++step`, so three posts land (steps 0 to 2). This test calls
// `move_to` directly with display 2 and the Bottom edge instead of going through `move`.
TEST(MoveTo, NoticesAStopRequestAfterTheNextObservation) {
  auto& world = install_world(desktop());
  std::atomic<bool> stop{false};
  // The request comes while step 2 is under way; it is seen once step 2 has been observed.
  hand(world, [&stop](int read, World::State&) {
    if (read == 3) stop = true;
  });
  world.use_virtual_clock();
  const auto screens = layout::screens_from_ids(*layout::active_display_ids());
  std::string out;
  const Status result =
      move_to(screens, screens[1], Edge::Bottom, stop, [&out](std::string_view line) { out += line; });
  EXPECT_EQ(out, kRestoredHome);
  EXPECT_EQ(result, fail("move cancelled"));
  EXPECT_EQ(placements(world, "post").size(), 3u);
}

TEST(MoveTo, LeavesNothingBehindOnAnyPath) {
  struct Row {
    const char* name;
    std::string scenario;
    std::function<void(int, World::State&)> act;
  };
  const Row rows[] = {
      {"success", desktop(), {}},
      {"time limit", desktop(R"("dock": {"follows": false})"), {}},
      {"user keeps the pointer", desktop(),
       [](int read, World::State& s) {
         if (read == 3) s.pointer = {100, 100};
       }},
      {"pointer unreadable", desktop(),
       [](int read, World::State& s) {
         if (read == 2) s.faults.pointer_read = true;
       }},
      {"no pointer event", desktop(R"("faults": {"mouse_event": true})"), {}},
      {"warp refused", desktop(R"("faults": {"warp": 1000})"), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    if (row.act) hand(world, row.act);
    // Snapshots the process's resources before the move; `expect_unchanged` compares them after
    // it. This covers success, the time limit, the user's hand, an unreadable pointer at step 1's
    // check, a missing event and a refused warp.
    const testing::Resources before;
    move(world, 2);
    before.expect_unchanged();
  }
}

}  // namespace
}  // namespace gorvath_kelvo::movement
