#include "menu/menu_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include "support/capture.h"
#include "support/main_loop.h"
#include "support/menu_controller.h"
#include "support/sim.h"

namespace gorvath_kelvo::menu {
namespace {

using namespace std::chrono_literals;
using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using gorvath_kelvo::testing::MenuControllerTest;
using gorvath_kelvo::testing::no_threads_beyond;
using gorvath_kelvo::testing::no_worker_left;
using gorvath_kelvo::testing::open_descriptors;
using gorvath_kelvo::testing::pinned;
using gorvath_kelvo::testing::run_main_until;
using gorvath_kelvo::testing::thread_ids;
using gorvath_kelvo::testing::two_displays;
using gorvath_kelvo::testing::worker_ended;

using gorvath_kelvo::testing::kEarlier;

TEST(MenuStateRecord, ReleaseEmptiesTheStateAndRefreshLeavesItWithoutAPin) {
  struct Row {
    const char* name;
    std::optional<RepinTarget> waiting;
    std::optional<std::string> message;
    MenuStatus status;
  };
  const Row rows[] = {
      {"off", std::nullopt, std::nullopt, MenuStatus::Off},
      {"off with a message", std::nullopt, kEarlier, MenuStatus::Off},
      {"waiting", RepinTarget{"Studio", {1}}, std::nullopt, MenuStatus::Waiting},
      {"waiting with a message", RepinTarget{"Studio", {1}}, kEarlier, MenuStatus::Waiting},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    MenuState state;
    state.waiting = row.waiting;
    state.message = row.message;
    EXPECT_EQ(state.status(), row.status);

    state.refresh();
    EXPECT_EQ(state.waiting, row.waiting);
    EXPECT_EQ(state.message, row.message);

    state.release();
    EXPECT_EQ(state.status(), MenuStatus::Off);
    EXPECT_FALSE(state.pin.has_value());
    EXPECT_FALSE(state.waiting.has_value());
    EXPECT_FALSE(state.message.has_value());
  }
}

using MenuStateTransitions = MenuControllerTest;

// How far a row lets the pin go before acting on it.
enum class Until {
  Moving,  ///< the worker has posted a pointer event and is still moving
  Pinned,  ///< the hold is in force
  Ended,   ///< the worker has ended by itself
};

enum class Action {
  Release,
  Refresh,
  EndHoldThenRefresh,  ///< the hold ends as a release would end it, without a release
};

TEST_F(MenuStateTransitions, ARunningPinIsCollectedOrReleased) {
  struct Row {
    const char* name;
    std::string scenario;
    DisplayId target;
    Until until;
    Action action;
    std::optional<std::string> message;  ///< the message afterwards
  };
  const Row rows[] = {
      {"moves and holds, released while holding", two_displays(), 2, Until::Pinned, Action::Release, std::nullopt},
      {"released while moving", two_displays(R"("dock": {"follows": false})"), 2, Until::Moving, Action::Release,
       std::nullopt},
      {"ends with success, collected by refresh", two_displays(), 1, Until::Pinned, Action::EndHoldThenRefresh,
       std::nullopt},
      {"move fails, collected by refresh", two_displays(R"("faults": {"event_source": true})"), 2, Until::Ended,
       Action::Refresh, "cannot create event source. Select a display to try again."},
      {"hold fails, collected by refresh", two_displays(R"("faults": {"event_tap": true})"), 1, Until::Ended,
       Action::Refresh, "permission to filter pointer events required. Select a display to try again."},
      {"system disables the hold, collected by refresh",
       two_displays(R"("script": [{"wait_for": {"taps": 1}}, {"disable_taps": "timeout"}])"), 2, Until::Ended,
       Action::Refresh, "event tap disabled; lock released. Select a display to try again."},
      {"abnormal end, collected by refresh", two_displays(R"("faults": {"tap_source": true})"), 1, Until::Ended,
       Action::Refresh, "Dock control stopped. Select a display to try again."},
      {"failed worker, released", two_displays(R"("faults": {"event_tap": true})"), 1, Until::Ended, Action::Release,
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    const int descriptors = open_descriptors();
    ASSERT_EQ(start(row.target), std::nullopt);
    world.start_script();
    state().take()->message = kEarlier;

    switch (row.until) {
      case Until::Moving: ASSERT_TRUE(run_main_until([&] { return !logged(world, "pointer").empty(); })); break;
      case Until::Pinned:
        ASSERT_TRUE(run_until(pinned));
        EXPECT_EQ(world.with_state([](auto& s) { return s.dock_display; }), row.target);
        break;
      case Until::Ended: ASSERT_TRUE(run_until(worker_ended)); break;
    }
    {
      // Looking in on a running pin changes nothing.
      auto s = state().take();
      const MenuStatus before = s->status();
      s->refresh();
      if (row.until != Until::Ended) {
        EXPECT_EQ(s->status(), before);
        EXPECT_EQ(s->message, kEarlier);
      }
    }
    if (row.action == Action::EndHoldThenRefresh) {
      platform::shutdown_write(state().take()->pin->release_socket());
      ASSERT_TRUE(run_until(worker_ended));
    }
    {
      auto s = state().take();
      if (row.action == Action::Release) {
        s->release();
      } else {
        s->refresh();
      }
      EXPECT_FALSE(s->pin.has_value());
      EXPECT_EQ(s->status(), MenuStatus::Off);
      EXPECT_EQ(s->message, row.message);
    }
    EXPECT_TRUE(no_worker_left());
    EXPECT_EQ(open_descriptors(), descriptors);
    const auto taps = logged(world, "tap");
    if (!taps.empty()) {
      EXPECT_EQ(taps.back()["state"], "removed");
    }
    if (row.until == Until::Moving) {
      // The move ended at its next look at `stop`, not at its time limit of 2 s, by which
      // it would have posted some 66 steps 30 ms apart.
      const auto pointer_events = logged(world, "pointer");
      const auto posts =
          std::count_if(pointer_events.begin(), pointer_events.end(), [](const auto& e) { return e["by"] == "post"; });
      EXPECT_LT(posts, 33);
    }
  }
}

// Hundreds of pins in a row, released while they hold, just after they started and while
// their move is under way: each release ends its worker, and nothing is left behind.
TEST_F(MenuStateTransitions, HundredsOfPinsLeaveNoDescriptorOrThreadBehind) {
  // The Dock stays on display 1: a pin there holds at once, a pin to display 2 keeps moving.
  auto& world = install_world(two_displays(R"("dock": {"follows": false})"));
  ASSERT_EQ(start(1), std::nullopt);  // the first pin makes what lasts (the run loops' wake-up pipes)
  ASSERT_TRUE(run_until(pinned));
  state().take()->release();
  const int descriptors = open_descriptors();
  const std::set<long> threads = thread_ids();
  auto pointer = [&world] { return world.with_state([](auto& s) { return s.pointer; }); };

  // Released while holding, just after the start, and during the move. A release just after
  // the start lands anywhere in the worker's first steps, so those come often; one during
  // the move lands in the mover's first 30 ms pause every time and waits it out, so those
  // come once in every nine pins.
  enum Kind { Holding, JustStarted, MidMove };
  constexpr Kind kTurn[] = {Holding,     JustStarted, Holding,     JustStarted, Holding,
                            JustStarted, Holding,     JustStarted, MidMove};
  testing::CapturedOutput progress_lines;  // the mover's, a few hundred of them
  constexpr int kPins = 360;
  for (int i = 0; i < kPins; ++i) {
    const Kind kind = kTurn[i % std::size(kTurn)];
    const layout::Point home = pointer();
    ASSERT_EQ(start(kind == Holding ? 1 : 2), std::nullopt) << "pin " << i;
    if (kind == Holding) {
      ASSERT_TRUE(run_until(pinned)) << "pin " << i;
    } else if (kind == MidMove) {
      ASSERT_TRUE(run_main_until([&] { return pointer() != home; })) << "pin " << i;
    }
    auto s = state().take();
    ASSERT_EQ(s->status(), kind == Holding ? MenuStatus::Pinned : MenuStatus::Moving) << "pin " << i;
    s->release();
    ASSERT_FALSE(s->pin.has_value());
  }
  progress_lines.text();
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_TRUE(no_threads_beyond(threads));
}

}  // namespace
}  // namespace gorvath_kelvo::menu
