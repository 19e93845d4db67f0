// The simulated system services the program relies on: run loops, timers, the
// Objective-C runtime's weak references and classes, the main queue and process-exit
// sources.

#include <gtest/gtest.h>

#include <thread>

#include "platform/appkit.h"
#include "platform/dispatch.h"
#include "platform/posix.h"
#include "platform/runtime.h"
#include "platform/sim/objc.h"
#include "platform/sim/runtime.h"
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
  RunLoopObject* main = run_loop_get_main();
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

struct Counted {
  int* deallocs;
};

void counted_dealloc(ObjcObject* self, Selector) {
  auto* state = static_cast<Counted*>(object_get_indexed_ivars(self));
  ++*state->deallocs;
  objc_msg_send_super_dealloc(self, objc_get_class("NSObject"));
}

TEST(SimObjc, WeakReferencesReadNoneOnceTheObjectIsGone) {
  ObjcClass* cls = objc_allocate_class_pair(objc_get_class("NSObject"), "SimObjcTestCounted");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(class_add_method(cls, sel_register_name("dealloc"), counted_dealloc));
  objc_register_class_pair(cls);
  EXPECT_EQ(objc_allocate_class_pair(objc_get_class("NSObject"), "SimObjcTestCounted"), nullptr);
  EXPECT_EQ(objc_get_class("SimObjcTestCounted"), cls);

  int deallocs = 0;
  StrongId object = class_create_instance(cls, sizeof(Counted));
  static_cast<Counted*>(object_get_indexed_ivars(object.get()))->deallocs = &deallocs;
  ObjcObject* weak = nullptr;
  objc_init_weak(&weak, object.get());
  {
    StrongId loaded = objc_load_weak_retained(&weak);
    EXPECT_EQ(loaded.get(), object.get());
    object.reset();
    EXPECT_EQ(deallocs, 0);  // the loaded reference keeps it
  }
  EXPECT_EQ(deallocs, 1);
  EXPECT_FALSE(objc_load_weak_retained(&weak));
  objc_destroy_weak(&weak);
}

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
    dispatch_sync_main_f(&ran_on_main, [](void* flag) {
      static_cast<std::atomic<bool>*>(flag)->store(is_main_thread());
    });
    returned = true;
  });
  while (!returned) sim::run_loop_run_until(sim::World::current().elapsed() + 10ms);
  worker.join();
  EXPECT_TRUE(ran_on_main);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
