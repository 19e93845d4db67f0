#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/event.h"
#include "platform/posix.h"
#include "platform/sim/event/event.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/world/live_objects.h"
#include "support/capture.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform::sim {
namespace {

using gorvath_kelvo::testing::eventually;
using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using namespace std::chrono_literals;

// The desktop of the taps' tests; `extra` adds fields.
std::string desktop_with(const std::string& extra) {
  return R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982]}, {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
             "pointer": [700, 500])" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// The same, where the system gives taps where HID events enter (as it does to root), so that
// the machinery is seen from the first place events pass.
std::string taps_desktop(const std::string& extra = "") {
  return desktop_with(R"("hid_tap": true)" + (extra.empty() ? "" : ", " + extra));
}

// A thread running its own run loop until the helper goes, with the given sources added.
class LoopThread {
 public:
  LoopThread() {
    thread_ = std::thread([this] {
      // The helper keeps its own reference, so the loop outlives the thread's until the
      // helper is done with it.
      held_ = RunLoopRef(retain(run_loop_get_current()));
      loop_.store(held_.get());
      run_loop_run_until(std::chrono::hours(1), [this] { return quit_.load(); });
    });
    EXPECT_TRUE(eventually([this] { return loop_.load() != nullptr; }));
    id_ = thread_.get_id();
  }
  ~LoopThread() {
    quit_ = true;
    // A piece of work wakes the loop to look at `quit_`.
    run_loop_perform(loop_.load(), [] {});
    thread_.join();
  }
  RunLoopObject* loop() const { return loop_.load(); }
  std::thread::id id() const { return id_; }

 private:
  RunLoopRef held_;
  std::atomic<RunLoopObject*> loop_{nullptr};
  std::atomic<bool> quit_{false};
  std::thread thread_;
  std::thread::id id_;
};

// What one test tap saw, and what it does to events.
struct Seen {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> calls;
  std::vector<EventType> types;
};

struct TapInfo {
  std::string name;
  Seen* seen = nullptr;
  double shift = 0;                   // added to x of every mouse event
  bool drop = false;                  // gives no event back
  std::atomic<bool>* hold = nullptr;  // while set, the callback does not answer
};

EventObject* record(EventTapProxyObject*, EventType type, EventObject* event, void* info) {
  auto& tap = *static_cast<TapInfo*>(info);
  {
    std::lock_guard lock(tap.seen->mutex);
    tap.seen->calls.emplace_back(tap.name, std::this_thread::get_id());
    tap.seen->types.push_back(type);
  }
  // Held until the test lets go, or for at most a few seconds should it never do.
  if (tap.hold != nullptr) eventually([&tap] { return !tap.hold->load(); });
  if (tap.drop) return nullptr;
  Point at = event_get_location(event);
  event_set_location(event, {at.x + tap.shift, at.y});
  return event;
}

constexpr EventMask kMoves = EventMask{1} << 5;

struct TestTap {
  TestTap(TapInfo& info, RunLoopObject* loop, EventTapPlacement placement = EventTapPlacement::HeadInsert,
          EventTapOptions options = EventTapOptions::Default, EventMask mask = kMoves) {
    tap = event_tap_create(EventTapLocation::HID, placement, options, mask, record, &info);
    EXPECT_TRUE(tap);
    source = mach_port_create_run_loop_source(tap.get(), 0);
    EXPECT_TRUE(source);
    if (loop != nullptr) run_loop_add_source(loop, source.get(), RunLoopMode::Common);
  }
  ~TestTap() {
    source.reset();
    if (tap) mach_port_invalidate(tap.get());
  }
  EventTap tap;
  RunLoopSource source;
};

void user_event(World& world, Point at, EventType type = EventType::MouseMoved) {
  EventObject event{type, at, 0, 0};
  deliver(world, event, EventTapLocation::HID, type == EventType::MouseMoved ? PointerBy::User : PointerBy::Drag);
}

Point pointer_at(World& world) {
  return world.with_state([](const World::State& s) { return s.pointer; });
}

std::vector<std::string> tap_log(const World& world) {
  std::vector<std::string> out;
  for (const auto& e : logged(world, "tap")) {
    std::string entry = e["state"].get<std::string>();
    if (e.contains("reason")) entry.append(" ").append(e["reason"].get<std::string>());
    out.push_back(std::move(entry));
  }
  return out;
}

TEST(SimulatedTaps, SeeEveryMovementInOrderOnTheirRunLoopsThread) {
  auto& world = install_world(taps_desktop());
  Seen seen;
  TapInfo a{"a", &seen, 1}, b{"b", &seen, 10}, c{"c", &seen, 100};
  LoopThread first, second;
  {
    TestTap tap_a(a, first.loop());
    TestTap tap_b(b, second.loop());  // inserted at the head: before a
    TestTap tap_c(c, first.loop(), EventTapPlacement::TailAppend);
    EXPECT_EQ(World::current().enabled_taps(), 3);
    user_event(world, {100, 100});
    user_event(world, {200, 200}, EventType::LeftMouseDragged);  // not in their mask
  }
  EXPECT_EQ(World::current().enabled_taps(), 0);
  const std::vector<std::pair<std::string, std::thread::id>> expected{
      {"b", second.id()}, {"a", first.id()}, {"c", first.id()}};
  EXPECT_EQ(seen.calls, expected);
  const auto moves = logged(world, "pointer");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0]["x"], 211.0);
  EXPECT_EQ(moves[0]["rewritten"], true);
  EXPECT_EQ(moves[1]["by"], "drag");
  EXPECT_EQ(moves[1]["rewritten"], false);
  EXPECT_EQ(tap_log(world),
            (std::vector<std::string>{"enabled", "enabled", "enabled", "removed", "removed", "removed"}));
}

TEST(SimulatedTaps, ADroppedEventMovesNothingAndAListenerChangesNothing) {
  auto& world = install_world(taps_desktop());
  Seen seen;
  LoopThread thread;
  {
    TapInfo listener{"listener", &seen, 50};
    TestTap tap(listener, thread.loop(), EventTapPlacement::HeadInsert, EventTapOptions::ListenOnly);
    user_event(world, {100, 100});
    EXPECT_EQ(pointer_at(world), (Point{100, 100}));
  }
  {
    TapInfo dropper{"dropper", &seen, 0, true};
    TestTap tap(dropper, thread.loop());
    user_event(world, {300, 300});
    EXPECT_EQ(pointer_at(world), (Point{100, 100}));
  }
  EXPECT_EQ(logged(world, "pointer").size(), 1u);
}

TEST(SimulatedTaps, ATapThatDoesNotAnswerInTimeIsDisabledAndTold) {
  auto& world = install_world(taps_desktop(R"("faults": {"tap_timeout_ms": 20})"));
  Seen seen;
  std::atomic<bool> hold{true};
  TapInfo slow{"slow", &seen, 5, false, &hold};
  {
    LoopThread thread;
    TestTap tap(slow, thread.loop());
    // The callback starts but does not answer: the event goes on as it was.
    user_event(world, {100, 100});
    EXPECT_EQ(pointer_at(world), (Point{100, 100}));
    EXPECT_EQ(World::current().enabled_taps(), 0);
    hold = false;
    // Its thread gets the notice once the late callback has returned.
    ASSERT_TRUE(eventually([&] {
      std::lock_guard lock(seen.mutex);
      return seen.types.size() == 2;
    }));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.types[1], EventType::TapDisabledByTimeout);
    EXPECT_EQ(seen.calls[1].second, thread.id());
  }
  EXPECT_EQ(tap_log(world), (std::vector<std::string>{"enabled", "disabled timeout", "removed"}));
}

TEST(SimulatedTaps, ATapWhoseSourceNoLoopServesTimesOut) {
  auto& world = install_world(taps_desktop(R"("faults": {"tap_timeout_ms": 10})"));
  Seen seen;
  TapInfo idle{"idle", &seen, 5};
  TestTap tap(idle, nullptr);
  user_event(world, {100, 100});
  EXPECT_EQ(pointer_at(world), (Point{100, 100}));
  EXPECT_EQ(World::current().enabled_taps(), 0);
  // The notice waits for a run loop: this thread's, once the source is added and it runs.
  RunLoopObject* mine = run_loop_get_current();
  run_loop_add_source(mine, tap.source.get(), RunLoopMode::Common);
  run_loop_run_until(world.elapsed() + 5s, [&] { return seen.types.size() == 1; });
  ASSERT_EQ(seen.types.size(), 1u);
  EXPECT_EQ(seen.types[0], EventType::TapDisabledByTimeout);
  mach_port_invalidate(tap.tap.get());
  EXPECT_FALSE(run_loop_has_source(mine, tap.source.get()));
}

// A tap as the system makes it, with no run-loop source yet.
EventTap bare_tap(TapInfo& info) {
  return event_tap_create(EventTapLocation::HID, EventTapPlacement::HeadInsert, EventTapOptions::Default, kMoves,
                          record, &info);
}

TEST(SimulatedTaps, ATapHoldsEventsBackFromItsCreationUntilALoopServesIt) {
  auto& world = install_world(taps_desktop());
  Seen seen;
  TapInfo late{"late", &seen, 5};
  // Enabled when made, before it has a run-loop source.
  EventTap tap = bare_tap(late);
  ASSERT_TRUE(tap);
  EXPECT_EQ(world.enabled_taps(), 1);
  EXPECT_EQ(tap_log(world), (std::vector<std::string>{"enabled"}));
  // A movement now waits for the tap, and is delivered once a loop serves its source.
  RunLoopObject* mine = run_loop_get_current();
  std::atomic<bool> delivered{false};
  std::thread user([&] {
    user_event(world, {100, 100});
    delivered = true;
    // The loop looked at `delivered` when the tap's callback returned, before this thread
    // set it: like CFRunLoopWakeUp after a change of what a loop waits for, a piece of work
    // wakes it to look again.
    run_loop_perform(mine, [] {});
  });
  ASSERT_TRUE(eventually([&] { return events_held_for(tap.get()) == 1; })) << "the event did not wait for the tap";
  EXPECT_FALSE(delivered.load());
  RunLoopSource source = mach_port_create_run_loop_source(tap.get(), 0);
  ASSERT_TRUE(source);
  run_loop_add_source(mine, source.get(), RunLoopMode::Common);
  run_loop_run_until(world.elapsed() + 5s, [&] { return delivered.load(); });
  user.join();
  EXPECT_EQ(pointer_at(world), (Point{105, 100})) << "the tap's answer moved the event";
  EXPECT_EQ(world.enabled_taps(), 1);
  source.reset();
  mach_port_invalidate(tap.get());
}

TEST(SimulatedTaps, EventsWaitingForATapThatGoesAwayGoOn) {
  // A timeout far beyond the test's patience: the event goes on because the tap went, not
  // because it timed out.
  auto& world = install_world(taps_desktop(R"("faults": {"tap_timeout_ms": 30000})"));
  Seen seen;
  TapInfo gone{"gone", &seen, 5};
  EventTap tap = bare_tap(gone);
  ASSERT_TRUE(tap);
  std::atomic<bool> went_on{false};
  std::thread user([&] {
    user_event(world, {100, 100});
    went_on = true;
  });
  ASSERT_TRUE(eventually([&] { return events_held_for(tap.get()) == 1; })) << "the event did not wait for the tap";
  mach_port_invalidate(tap.get());
  EXPECT_TRUE(eventually([&] { return went_on.load(); })) << "the event waited for a tap that is gone";
  user.join();
  EXPECT_EQ(pointer_at(world), (Point{100, 100}));
  EXPECT_TRUE(seen.calls.empty());
  EXPECT_EQ(tap_log(world), (std::vector<std::string>{"enabled", "removed"}));
}

TEST(SimulatedTaps, TheSystemDisablesThemAllForOneReason) {
  auto& world = install_world(taps_desktop());
  Seen seen;
  TapInfo a{"a", &seen}, b{"b", &seen};
  LoopThread thread;
  {
    TestTap first(a, thread.loop());
    TestTap second(b, thread.loop());
    event_tap_enable(second.tap.get(), false);
    World::current().disable_taps(false);
    EXPECT_EQ(World::current().enabled_taps(), 0);
    ASSERT_TRUE(eventually([&] {
      std::lock_guard lock(seen.mutex);
      return !seen.types.empty();
    }));
  }
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.types, std::vector<EventType>{EventType::TapDisabledByUserInput});
  EXPECT_EQ(tap_log(world), (std::vector<std::string>{"enabled", "enabled", "disabled program", "disabled user_input",
                                                      "removed", "removed"}));
}

TEST(SimulatedTaps, TheLogNeverContradictsATapsState) {
  // The program enabling its tap again while the system disables it: whichever comes last,
  // the log says it last, so states alternate and the last one logged is the tap's.
  auto& world = install_world(taps_desktop());
  Seen seen;
  TapInfo info{"t", &seen};
  TestTap tap(info, nullptr);
  constexpr int kRounds = 100000;
  std::atomic<bool> go{false};
  std::thread system([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i) World::current().disable_taps(i % 2 == 0);
  });
  go = true;
  for (int i = 0; i < kRounds; ++i) event_tap_enable(tap.tap.get(), true);
  system.join();
  const bool enabled = World::current().enabled_taps() == 1;
  std::vector<std::string> states;
  for (const auto& e : logged(world, "tap")) states.push_back(e["state"].get<std::string>());
  ASSERT_FALSE(states.empty());
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_NE(states[i], states[i - 1]) << "line " << i << " repeats the state before it";
  }
  EXPECT_EQ(states.back(), enabled ? "enabled" : "disabled");
}

TEST(SimulatedTaps, CreationAndTheirSourcesFollowTheSystem) {
  Seen seen;
  TapInfo info{"t", &seen};
  struct Row {
    const char* name;
    std::string scenario;
    EventTapLocation location;
    bool tap;
    bool source;
  };
  const Row rows[] = {
      {"where the session's events enter", desktop_with(""), EventTapLocation::Session, true, true},
      // Apple's page for CGEventTapCreate: only root may place a tap where HID events enter.
      {"where HID events enter, as an ordinary user", desktop_with(""), EventTapLocation::HID, false, false},
      {"where HID events enter, the system allowing it", desktop_with(R"("hid_tap": true)"), EventTapLocation::HID,
       true, true},
      {"not trusted", desktop_with(R"("accessibility": false)"), EventTapLocation::Session, false, false},
      {"not trusted, the system allowing HID taps", desktop_with(R"("accessibility": false, "hid_tap": true)"),
       EventTapLocation::HID, false, false},
      {"tap refused", desktop_with(R"("faults": {"event_tap": true})"), EventTapLocation::Session, false, false},
      {"no source", desktop_with(R"("faults": {"tap_source": true})"), EventTapLocation::Session, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(row.scenario);
    const long objects = live_event_objects();
    EventTap tap =
        event_tap_create(row.location, EventTapPlacement::HeadInsert, EventTapOptions::Default, kMoves, record, &info);
    EXPECT_EQ(static_cast<bool>(tap), row.tap);
    if (!tap) continue;
    RunLoopSource source = mach_port_create_run_loop_source(tap.get(), 0);
    EXPECT_EQ(static_cast<bool>(source), row.source);
    if (source) {
      // Invalidating the tap takes its source out of every run loop.
      RunLoopObject* mine = run_loop_get_current();
      run_loop_add_source(mine, source.get(), RunLoopMode::Common);
      mach_port_invalidate(tap.get());
      EXPECT_FALSE(run_loop_has_source(mine, source.get()));
      EXPECT_FALSE(mach_port_create_run_loop_source(tap.get(), 0));
    }
    source.reset();
    tap.reset();
    EXPECT_EQ(live_event_objects(), objects);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::platform::sim
