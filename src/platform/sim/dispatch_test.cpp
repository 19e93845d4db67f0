// The simulated main queue and process-exit sources.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dispatch.h"
#include "platform/posix.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform {
namespace {

using namespace std::chrono_literals;
using gorvath_kelvo::testing::install_default_world;

TEST(SimDispatch, ProcessExitFiresOnTheMainQueueUnlessCancelled) {
  auto& world = install_default_world();
  const ProcessId dock = world.with_state([](auto& s) { return s.dock.pid; });
  int fired = 0;
  int cancelled_fired = 0;
  DispatchSource watch = dispatch_source_create_process_exit(dock);
  dispatch_source_set_event_handler(watch.get(), [&] {
    EXPECT_TRUE(is_main_thread());
    ++fired;
  });
  dispatch_activate(watch.get());
  DispatchSource cancelled = dispatch_source_create_process_exit(dock);
  dispatch_source_set_event_handler(cancelled.get(), [&] { ++cancelled_fired; });
  dispatch_activate(cancelled.get());
  dispatch_source_cancel(cancelled.get());

  std::thread script([&] { world.dock_restart(); });
  script.join();
  sim::run_loop_run_until(world.elapsed() + 2s, [&] { return fired > 0; });
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled_fired, 0);
  EXPECT_EQ(world.with_state([](auto& s) { return s.dock.pid; }), dock + 1);

  // A watch on a process that has already gone fires at once.
  DispatchSource late = dispatch_source_create_process_exit(dock);
  dispatch_source_set_event_handler(late.get(), [&] { ++fired; });
  dispatch_activate(late.get());
  sim::run_loop_run_until(world.elapsed() + 2s, [&] { return fired > 1; });
  EXPECT_EQ(fired, 2);
}

TEST(SimDispatch, SyncOnTheMainQueueWaitsForTheMainThread) {
  install_default_world();
  std::atomic<bool> ran_on_main{false};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    dispatch_sync_main_f(&ran_on_main,
                         [](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(is_main_thread()); });
    returned = true;
  });
  while (!returned) sim::run_loop_run_until(sim::World::current().elapsed() + 10ms);
  worker.join();
  EXPECT_TRUE(ran_on_main);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
