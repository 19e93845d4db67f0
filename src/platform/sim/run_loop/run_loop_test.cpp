// The simulated run loops and the timers they serve.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/appkit.h"
#include "platform/run_loop.h"
#include "platform/sim/run_loop/run_loop.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform {
namespace {

using namespace std::chrono_literals;
using gorvath_kelvo::testing::install_default_world;

TEST(SimRunLoop, TimersFireOnTheMainRunLoopInVirtualTime) {
  auto& world = install_default_world();
  world.use_virtual_clock();
  const auto start = world.elapsed();
  std::vector<std::chrono::nanoseconds> one_shot;
  std::vector<std::chrono::nanoseconds> repeating;
  Timer once = timer_with_time_interval(0.25, false, [&] { one_shot.push_back(world.elapsed() - start); });
  Timer every = timer_with_time_interval(1.0, true, [&] { repeating.push_back(world.elapsed() - start); });
  main_run_loop_add_timer(once.get(), RunLoopMode::Common);
  main_run_loop_add_timer(every.get(), RunLoopMode::Common);
  sim::run_loop_run_until(start + 3500ms);
  EXPECT_EQ(one_shot, std::vector<std::chrono::nanoseconds>{250ms});
  EXPECT_EQ(repeating, (std::vector<std::chrono::nanoseconds>{1s, 2s, 3s}));
  timer_invalidate(every.get());
  sim::run_loop_run_until(world.elapsed() + 2s);
  EXPECT_EQ(repeating.size(), 3u);
}

TEST(SimRunLoop, ATimerMayInvalidateItselfWhileItRuns) {
  auto& world = install_default_world();
  world.use_virtual_clock();
  int runs = 0;
  Timer timer;
  timer = timer_with_time_interval(0.1, true, [&] {
    ++runs;
    timer_invalidate(timer.get());
  });
  main_run_loop_add_timer(timer.get(), RunLoopMode::Common);
  sim::run_loop_run_until(world.elapsed() + 1s);
  EXPECT_EQ(runs, 1);
}

TEST(SimRunLoop, ATimerAddedOnTheLoopsOwnThreadDoesNotWakeIt) {
  install_default_world();
  Timer mine = timer_with_time_interval(3600, false, [] {});
  const long before = sim::main_run_loop_wakeups();
  main_run_loop_add_timer(mine.get(), RunLoopMode::Common);  // from the main thread
  EXPECT_EQ(sim::main_run_loop_wakeups(), before);
  // From another thread the loop may be waiting, for a later time than the new timer's.
  Timer other = timer_with_time_interval(3600, false, [] {});
  std::thread([&] { main_run_loop_add_timer(other.get(), RunLoopMode::Common); }).join();
  EXPECT_EQ(sim::main_run_loop_wakeups(), before + 1);
  timer_invalidate(mine.get());
  timer_invalidate(other.get());
}

TEST(SimRunLoop, RunReturnsAtOnceWithoutSourcesAndStopsFromAnotherThread) {
  install_default_world();
  run_loop_run();  // nothing to serve: returns at once
  RunLoopObject* main = sim::run_loop_get_main();
  run_loop_stop(main);  // not running: forgotten
  Timer keep_alive = timer_with_time_interval(3600, false, [] {});
  main_run_loop_add_timer(keep_alive.get(), RunLoopMode::Common);
  bool performed = false;
  std::thread other([&] {
    sim::run_loop_perform(main, [&] {
      performed = true;
      run_loop_stop(run_loop_get_current());
    });
  });
  run_loop_run();
  other.join();
  EXPECT_TRUE(performed);
  timer_invalidate(keep_alive.get());
}

}  // namespace
}  // namespace gorvath_kelvo::platform
