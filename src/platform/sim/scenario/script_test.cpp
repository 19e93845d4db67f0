#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/event.h"
#include "platform/posix.h"
#include "platform/sim/event/event.h"
#include "support/capture.h"
#include "support/main_loop.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform::sim {
namespace {

using gorvath_kelvo::testing::eventually;
using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using namespace std::chrono_literals;

const std::string kScriptDesktop =
    R"("displays": [{"id": 1, "bounds": [0, 0, 1512, 982]}, {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
       "pointer": [700, 500], "hid_tap": true)";

TEST(Script, WaitsForWhatItNamesAndLogsWhatNeverCame) {
  auto& world = install_world("{" + kScriptDesktop + R"(, "script": [
      {"wait_for": {"dock": 2}, "timeout_ms": 10},
      {"wait_for": {"pointer": [700, 500]}},
      {"wait_for": {"taps": 0}},
      {"wait_for": {"taps": 1}, "timeout_ms": 10},
      {"wait_for": {"pointer": [1, 1]}, "timeout_ms": 0},
      {"separate_spaces": true},
      {"pointer": [5, 5], "delta": [1, 0]}]})");
  world.start_script();
  ASSERT_TRUE(eventually([&] { return !logged(world, "pointer").empty(); }));
  std::vector<int> timed_out;
  for (const auto& event : logged(world, "wait_timeout")) timed_out.push_back(event["step"].get<int>());
  EXPECT_EQ(timed_out, (std::vector<int>{0, 3, 4}));
  const auto moves = logged(world, "pointer");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]["by"], "user");
  EXPECT_EQ(moves[0]["x"], 5.0);
}

TEST(Script, StepsWaitTheirDelayOnTheWorldsClock) {
  auto& world = install_world("{" + kScriptDesktop + R"(, "script": [
      {"pointer": [1, 1], "delay_ms": 100}, {"drag": [2, 2], "delay_ms": 50}]})");
  world.use_virtual_clock();
  const double start = std::chrono::duration<double, std::milli>(world.elapsed()).count();
  world.start_script();
  world.advance(100ms);
  ASSERT_TRUE(eventually([&] { return logged(world, "pointer").size() == 1; }));
  world.advance(50ms);
  ASSERT_TRUE(eventually([&] { return logged(world, "pointer").size() == 2; }));
  const auto moves = logged(world, "pointer");
  EXPECT_NEAR(moves[0]["t"].get<double>() - start, 100, 0.001);
  EXPECT_NEAR(moves[1]["t"].get<double>() - start, 150, 0.001);
  EXPECT_EQ(moves[1]["by"], "drag");
}

TEST(Script, SignalsThisProcessAndDisablesTaps) {
  auto& world = install_world("{" + kScriptDesktop + R"(, "script": [
      {"wait_for": {"taps": 1}}, {"disable_taps": "timeout"}, {"signal": "USR1"}]})");
  // Registered once for the rest of the process: nothing else in the suite uses SIGUSR1.
  static const auto signalled = [] {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(add_signal_flag(SIGUSR1, flag), 0);
    return flag;
  }();
  signalled->store(false);
  EventTap tap = event_tap_create(
      EventTapLocation::HID, EventTapPlacement::HeadInsert, EventTapOptions::Default, EventMask{1} << 5,
      [](EventTapProxyObject*, EventType, EventObject* e, void*) { return e; }, nullptr);
  ASSERT_TRUE(tap);  // enabled as it is made
  world.start_script();
  ASSERT_TRUE(eventually([&] { return signalled->load(); }));
  EXPECT_EQ(world.enabled_taps(), 0);
  const auto taps = logged(world, "tap");
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[1]["reason"], "timeout");
  mach_port_invalidate(tap.get());
}

TEST(WorldThreads, StartOnlyWhenThereIsWorkForThem) {
  using gorvath_kelvo::testing::thread_ids;
  using gorvath_kelvo::testing::threads_named;
  // A desktop without a script, where nothing falls due: no thread of the world's own.
  auto& world = install_world("{" + kScriptDesktop + "}");
  const auto threads = thread_ids();
  world.start_script();
  EXPECT_EQ(thread_ids(), threads);
  // Two pushes at the monitor's Dock edge call the Dock: its arrival falls due.
  world.move_pointer({2000, 1079}, {0, 4});
  EXPECT_EQ(thread_ids(), threads);
  world.move_pointer({2000, 1079}, {0, 4});
  EXPECT_TRUE(eventually([] { return threads_named("sim clock") == 1; }));
  EXPECT_TRUE(eventually([&] { return !logged(world, "dock").empty(); }));

  auto& scripted = install_world("{" + kScriptDesktop + R"(, "script": [{"delay_ms": 60000}]})");
  scripted.start_script();
  EXPECT_TRUE(eventually([] { return threads_named("sim script") == 1; }));
}

}  // namespace
}  // namespace gorvath_kelvo::platform::sim
