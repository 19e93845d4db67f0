/*
 * Tests observed_display against simulated worlds whose Dock exposes chosen accessibility
 * children, trust, errors and answer delays. The tables cover how the AXList child decides the
 * display, the failure for each obstacle, the live Dock on every edge, per-message time limits and
 * the stop flag on a virtual clock. A last test checks that every Core Foundation object the look
 * obtains is released.
 */
#include "dock/observation.h"

#include <gtest/gtest.h>

#include <atomic>

#include "dock/orientation.h"
#include "layout/active_displays.h"
#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::dock {
namespace {

using gorvath_kelvo::testing::install_world;

// Two displays side by side and a Dock whose accessibility children are given.
std::string scenario_with_children(const std::string& children, const std::string& extra = "") {
  // Both displays meet at the line x = 1920. The extra text is spliced in after the closed dock
  // object, so it must begin with a comma to add top-level keys.
  return R"({"displays": [{"id": 1, "bounds": [0, 0, 1920, 1080]}, {"id": 2, "bounds": [1920, 0, 1920, 1080]}],
             "dock": {"ax": {"children": )" +
         children + "}}" + extra + "}";
}

TEST(ObservedDisplay, FindsTheSingleDockListWithAUsableFrame) {
  struct Row {
    const char* name;
    std::string children;
    Result<layout::DisplayId> expected;
  };
  // A frame of [10, 1030, 900, 50] has its centre at (460, 1055), which lies on display 1. A frame
  // of [1910, 500, 20, 20] has its centre at (1920, 510), exactly on the shared line, and is
  // expected on display 2. A list off every display fails even when a valid list comes before or
  // after it, because that check precedes the ambiguity check. Two usable lists are ambiguous even
  // on different displays.
  const Row rows[] = {
      {"unreadable role skipped",
       R"([{"role": null, "frame": [10, 1030, 900, 50]}, {"role": "AXList", "frame": [10, 1030, 900, 50]}])", 1u},
      {"other roles never matter",
       R"([{"role": "AXGroup", "frame": [2000, 1030, 900, 50]}, {"role": "AXList", "frame": [2000, 1030, 900, 50]}])",
       2u},
      {"role compared exactly", R"([{"role": "axlist", "frame": [10, 1030, 900, 50]}])",
       fail("Dock list frame unavailable")},
      {"zero height skipped", R"([{"role": "AXList", "frame": [10, 1030, 900, 0]}])",
       fail("Dock list frame unavailable")},
      {"negative width skipped", R"([{"role": "AXList", "frame": [10, 1030, -900, 50]}])",
       fail("Dock list frame unavailable")},
      {"unreadable frame skipped",
       R"([{"role": "AXList", "frame": null}, {"role": "AXList", "frame": [2000, 0, 10, 10]}])", 2u},
      {"no children", "[]", fail("Dock list frame unavailable")},
      {"two lists on one display",
       R"([{"role": "AXList", "frame": [10, 1030, 900, 50]}, {"role": "AXList", "frame": [20, 1030, 900, 50]}])",
       fail("ambiguous Dock lists")},
      {"two lists on two displays",
       R"([{"role": "AXList", "frame": [10, 1030, 900, 50]}, {"role": "AXList", "frame": [2000, 1030, 900, 50]}])",
       fail("ambiguous Dock lists")},
      {"centre on the shared edge line belongs to the right display",
       R"([{"role": "AXList", "frame": [1910, 500, 20, 20]}])", 2u},
      {"centre off every display", R"([{"role": "AXList", "frame": [5000, 500, 20, 20]}])",
       fail("Dock list outside independent display bounds")},
      {"the outside list fails before a later one is seen",
       R"([{"role": "AXList", "frame": [5000, 500, 20, 20]}, {"role": "AXList", "frame": [10, 1030, 900, 50]}])",
       fail("Dock list outside independent display bounds")},
      {"a second list off the displays",
       R"([{"role": "AXList", "frame": [10, 1030, 900, 50]}, {"role": "AXList", "frame": [5000, 500, 20, 20]}])",
       fail("Dock list outside independent display bounds")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(scenario_with_children(row.children));
    // The screens passed in, not the world's displays, decide the answer; here they match the
    // scenario.
    auto ids = std::vector<layout::Screen>{{1, {0, 0, 1920, 1080}}, {2, {1920, 0, 1920, 1080}}};
    EXPECT_EQ(observed_display(ids), row.expected);
  }
}

TEST(ObservedDisplay, ReportsWhatStandsInTheWay) {
  struct Row {
    const char* name;
    std::string scenario;
    std::vector<layout::Screen> screens;
    std::string expected;
  };
  const std::vector<layout::Screen> one{{1, {0, 0, 1920, 1080}}};
  const std::string display = R"("displays": [{"id": 1, "bounds": [0, 0, 1920, 1080]}])";
  // Trust is checked before the Dock is looked up, so an untrusted process reports the permission
  // failure even with no Dock. -25211 maps to its header name, while -1 falls outside the known
  // set. Both an empty screen list and two screens with identical bounds are expected to report
  // the list as outside.
  const Row rows[] = {
      {"not trusted, even without a Dock", "{" + display + R"(, "accessibility": false, "dock": {"running": false}})",
       one, "Accessibility permission required for the launching app"},
      {"no Dock process", "{" + display + R"(, "dock": {"running": false}})", one, "element not found"},
      {"named accessibility error", "{" + display + R"(, "dock": {"ax": {"error": "kAXErrorCannotComplete"}}})", one,
       "accessibility error kAXErrorCannotComplete"},
      {"API disabled", "{" + display + R"(, "dock": {"ax": {"error": -25211}}})", one,
       "accessibility error kAXErrorAPIDisabled"},
      {"error outside the published set", "{" + display + R"(, "dock": {"ax": {"error": -1}}})", one,
       "accessibility error unknown error"},
      {"children not an array", "{" + display + R"(, "dock": {"ax": {"children": "tiles"}}})", one,
       "expected attribute type CFArray but got CFString"},
      {"no screens", "{" + display + "}", {}, "Dock list outside independent display bounds"},
      {"mirrored screens",
       "{" + display + "}",
       {{1, {0, 0, 1920, 1080}}, {2, {0, 0, 1920, 1080}}},
       "Dock list outside independent display bounds"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(row.scenario);
    EXPECT_EQ(observed_display(row.screens), fail(row.expected));
  }
}

// Display 7 lies at negative x, left of display 3. The simulated Dock is put on it, and for each
// orientation the list must be found there.
TEST(ObservedDisplay, FollowsTheLiveDockOnEveryEdge) {
  for (const char* edge : {"left", "bottom", "right"}) {
    SCOPED_TRACE(edge);
    install_world(
        std::string(
            R"({"displays": [{"id": 7, "bounds": [-1920, 0, 1920, 1080]}, {"id": 3, "bounds": [0, 0, 1512, 982]}],
                                  "dock": {"display": 7, "orientation": ")") +
        edge + R"("}})");
    const std::vector<layout::Screen> screens{{7, {-1920, 0, 1920, 1080}}, {3, {0, 0, 1512, 982}}};
    EXPECT_EQ(observed_display(screens), 7u);
  }
}

TEST(ObservedDisplay, GivesEachMessageOfASlowDockItsTimeAndNoMore) {
  using std::chrono::milliseconds;
  struct Row {
    const char* name;
    std::string answer;  ///< the Dock's "answer_ms"
    std::optional<milliseconds> per_message;
    bool stopped;  ///< the caller's stop already set
    Result<layout::DisplayId> expected;
    milliseconds took;  ///< the time the look takes on the world's clock
  };
  // A look takes three messages: the application's children, the list's role and its frame.
  const Row rows[] = {
      // Each message answered in time: seen, though the look as a whole takes longer.
      {"slow, each message in time", "200", milliseconds(250), false, 1u, milliseconds(600)},
      {"a message slower than its time", "300", milliseconds(250), false, fail("Dock did not answer in time"),
       milliseconds(250)},
      {"never, with a time", R"("never")", milliseconds(250), false, fail("Dock did not answer in time"),
       milliseconds(250)},
      // A stop is looked at before each message: nothing is asked once it is set.
      {"stopped", "200", milliseconds(250), true, fail("look at the Dock stopped"), milliseconds(0)},
      // Without a time of its own, each message waits as long as the system's default allows.
      {"never, without a time", R"("never")", std::nullopt, false, fail("accessibility error kAXErrorCannotComplete"),
       milliseconds(6000)},
      {"slow, without a time", "120", std::nullopt, false, 1u, milliseconds(360)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(R"({"displays": [{"id": 1, "bounds": [0, 0, 1920, 1080]}],
                                    "dock": {"ax": {"answer_ms": )" +
                                row.answer + "}}}");
    // The world's clock: waiting for the Dock takes no real time.
    world.use_virtual_clock();
    const auto screens = layout::screens_from_ids({1});
    const std::atomic<bool> stop{row.stopped};
    std::optional<Bound> bound;
    // Only rows with a time get a bound, and the stop flag travels inside it. In the unbounded
    // rows the stop is therefore never looked at.
    if (row.per_message) bound = Bound{.per_message = *row.per_message, .stop = &stop};
    const auto started = world.elapsed();
    EXPECT_EQ(observed_display(screens, bound), row.expected);
    // The timeout given to each message is a float of seconds, rounded up by the system.
    const auto took = world.elapsed() - started;
    // Three messages, each possibly rounded up, leave 3 ms of slack, about 1 ms per message.
    EXPECT_GE(took, row.took);
    EXPECT_LE(took, row.took + std::chrono::milliseconds(3));
  }
}

// The children are a list on display 1, a child whose role cannot be read, and a second list also
// on display 1. The look therefore fails as ambiguous after reading roles and frames. The
// orientation read then obtains its own preference object, and the live count must come back to
// its starting value.
TEST(ObservedDisplay, ReleasesEveryObjectItObtains) {
  install_world(scenario_with_children(
      R"([{"role": "AXList", "frame": [10, 1030, 900, 50]}, {"role": null}, {"role": "AXList", "frame": [20, 1030, 900, 50]}])"));
  const long before = platform::sim::live_objects().cf;
  auto ids = std::vector<layout::Screen>{{1, {0, 0, 1920, 1080}}};
  EXPECT_FALSE(observed_display(ids).has_value());
  EXPECT_EQ(orientation(), layout::Edge::Bottom);
  EXPECT_EQ(platform::sim::live_objects().cf, before);
}

}  // namespace
}  // namespace gorvath_kelvo::dock
