#include "lock/hold.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <thread>

#include "layout/active_displays.h"
#include "lock/tap.h"
#include "platform/posix.h"
#include "platform/sim/world/world.h"
#include "support/allocation_counter.h"
#include "support/capture.h"
#include "support/sim.h"

namespace gorvath_kelvo::lock {
namespace {

using gorvath_kelvo::testing::CapturedOutput;
using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using gorvath_kelvo::testing::Resources;
using layout::Edge;
using layout::Point;
using platform::sim::World;

// The laptop panel and the monitor to its right, the Dock already on the monitor.
std::string desktop(const std::string& dock = R"({"display": 2})", const std::string& extra = "") {
  std::string text = R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true},
                                      {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
                         "pointer": [700, 500], "dock": )" +
                     dock;
  if (!extra.empty()) text += ", " + extra;
  return text + "}";
}

std::vector<layout::Screen> screens() { return layout::screens_from_ids(*layout::active_display_ids()); }

// The other end of a release descriptor: what the menu or the signal handlers hold.
struct ReleasePair {
  ReleasePair() {
    auto pair = platform::socket_pair();
    EXPECT_TRUE(pair.has_value());
    release = std::move(pair->first);
    other = std::move(pair->second);
  }
  /// Whether the release end has been closed: the other end reads end of file, or a reset
  /// when the release end went with a byte unread.
  bool release_closed() const {
    char byte;
    const auto got = ::recv(other.get(), &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno == ECONNRESET);
  }
  platform::Descriptor release;
  platform::Descriptor other;
};

std::vector<std::string> tap_states(const World& world) {
  std::vector<std::string> out;
  for (const auto& event : logged(world, "tap")) {
    out.push_back(event["state"].get<std::string>() +
                  (event.contains("reason") ? " " + event["reason"].get<std::string>() : ""));
  }
  return out;
}

TEST(HoldUntil, AByteAlreadyWaitingReleasesAtOnce) {
  auto& world = install_world(desktop());
  const auto all = screens();
  const Resources before;
  {
    ReleasePair pair;
    ASSERT_EQ(::write(pair.other.get(), "x", 1), 1);
    std::atomic<bool> stop{false};
    int notices = 0;
    CapturedOutput out;
    const Outcome result = hold_until(all, 2, Edge::Bottom, stop, std::move(pair.release), [&notices] { ++notices; });
    EXPECT_EQ(out.text(), "");  // the caller says what the activation means
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(result, Outcome::success()) << result.text;
    EXPECT_EQ(tap_states(world), (std::vector<std::string>{"enabled", "disabled program", "removed"}));
    EXPECT_TRUE(pair.release_closed());
  }
  before.expect_unchanged();
}

TEST(HoldUntil, PlacesItsTapWhereHidEventsEnterOrElseWhereTheSessionsDo) {
  // Apple's page for CGEventTapCreate gives the first place to a process running as root
  // only; the hold's every other test runs as an ordinary user's process, through the second.
  struct Row {
    const char* name;
    std::string extra;
    std::string location;
  };
  const Row rows[] = {
      {"an ordinary user's process", "", "session"},
      {"the system giving it the HID place", R"("hid_tap": true)", "hid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(desktop(R"({"display": 2})", row.extra));
    ReleasePair pair;
    ASSERT_EQ(::write(pair.other.get(), "x", 1), 1);
    std::atomic<bool> stop{false};
    const Outcome result = hold_until(screens(), 2, Edge::Bottom, stop, std::move(pair.release), [] {});
    EXPECT_EQ(result, Outcome::success()) << result.text;
    const auto taps = logged(world, "tap");
    ASSERT_EQ(taps.size(), 3u);
    for (const auto& tap : taps) EXPECT_EQ(tap["location"], row.location);
  }
}

TEST(HoldUntil, EndsBeforeTheLoopWhenItCannotHold) {
  struct Row {
    const char* name;
    std::string scenario;
    bool stop;
    Outcome expected;
    std::vector<std::string> taps;
  };
  // Torn down in the reverse of its set-up: disabled, then removed.
  const std::vector<std::string> up_and_down{"enabled", "disabled program", "removed"};
  const Row rows[] = {
      {"stop already requested", desktop(), true, Outcome::failure("lock cancelled"), up_and_down},
      {"Dock elsewhere", desktop(R"({"display": 1})"), false, Outcome::failure("Dock moved before lock became active"),
       up_and_down},
      {"Dock unobservable", desktop(R"({"display": 2, "ax": {"error": "kAXErrorCannotComplete"}})"), false,
       Outcome::failure("accessibility error kAXErrorCannotComplete"), up_and_down},
      {"not trusted",
       desktop(R"({"display": 2})", R"("accessibility": false)"),
       false,
       Outcome::failure("permission to filter pointer events required"),
       {}},
      {"tap refused",
       desktop(R"({"display": 2})", R"("faults": {"event_tap": true})"),
       false,
       Outcome::failure("permission to filter pointer events required"),
       {}},
      {"no descriptor object",
       desktop(R"({"display": 2})", R"("faults": {"fd_object": true})"),
       false,
       Outcome::failure("cannot monitor release requests"),
       {}},
      {"no descriptor source",
       desktop(R"({"display": 2})", R"("faults": {"fd_source": true})"),
       false,
       Outcome::failure("cannot attach release signal"),
       {}},
      // Not a message of the hold: the command line and the menu report it as an abnormal end.
      {"no run-loop source for the tap", desktop(R"({"display": 2})", R"("faults": {"tap_source": true})"), false,
       Outcome::abnormal("no run-loop source for the event tap"), up_and_down},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(row.scenario);
    const auto all = screens();
    const Resources before;
    {
      ReleasePair pair;
      std::atomic<bool> stop{row.stop};
      int notices = 0;
      const Outcome result = hold_until(all, 2, Edge::Bottom, stop, std::move(pair.release), [&notices] { ++notices; });
      EXPECT_EQ(notices, 0);
      EXPECT_EQ(result, row.expected);
      EXPECT_EQ(tap_states(world), row.taps);
      EXPECT_TRUE(pair.release_closed());
    }
    before.expect_unchanged();
  }
}

// A hold on its own thread, as the menu's pin worker runs it.
class WorkerHold {
 public:
  WorkerHold(std::vector<layout::Screen> screens, platform::Descriptor release) : screens_(std::move(screens)) {
    auto end = std::make_shared<platform::Descriptor>(std::move(release));
    auto thread = platform::thread_create("Dock pin", 2 << 20, [this, end] {
      result_ = hold_until(
          screens_, 2, Edge::Bottom, stop_, std::move(*end), [this] { active_ = true; },
          [this](const Status& held) {
            ended_ = Outcome::from(held);
            taps_when_ended_ = tap_states(World::current());
          });
    });
    EXPECT_TRUE(thread.has_value());
    if (thread) thread_ = std::move(*thread);
  }

  /// Waits until the hold is in force; false when it is not within seconds.
  [[nodiscard]] bool wait_active() const {
    return testing::eventually([this] { return active_.load(); });
  }

  /// Waits for the hold to end and gives its result.
  Outcome join() {
    platform::thread_join(thread_);
    return result_;
  }

  /// What the hold told as its loop ended, and the tap's states then (after `join`).
  const std::optional<Outcome>& ended() const { return ended_; }
  const std::vector<std::string>& taps_when_ended() const { return taps_when_ended_; }

 private:
  std::vector<layout::Screen> screens_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> active_{false};
  Outcome result_;
  std::optional<Outcome> ended_;
  std::vector<std::string> taps_when_ended_;
  platform::Thread thread_;
};

TEST(HoldUntil, KeepsTheUsersPushesOffOtherDocksUntilReleased) {
  auto& world = install_world(desktop());
  const Resources before;
  CapturedOutput out;
  Outcome result;
  {
    ReleasePair pair;
    WorkerHold hold(screens(), std::move(pair.release));
    EXPECT_TRUE(hold.wait_active());
    for (int i = 0; i < 3; ++i) world.move_pointer({700, 981}, {0, 4});
    EXPECT_EQ(world.with_state([](const World::State& s) { return s.pointer; }), (Point{700, 979}));
    world.move_pointer({705, 981}, {0, 4}, true);
    // The menu lets go: its end shut down, the worker's end reads end of file.
    platform::shutdown_write(pair.other.get());
    result = hold.join();
    EXPECT_TRUE(pair.release_closed());
  }
  EXPECT_EQ(result, Outcome::success()) << result.text;
  EXPECT_EQ(out.text(), "");
  const auto moves = logged(world, "pointer");
  ASSERT_EQ(moves.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(moves[i]["rewritten"], true);
  EXPECT_EQ(moves[3]["rewritten"], false);
  EXPECT_EQ(moves[3]["y"], 981.0);
  EXPECT_TRUE(logged(world, "dock").empty());
  before.expect_unchanged();
}

TEST(HoldUntil, EndsWhenTheSystemDisablesTheTap) {
  struct Row {
    const char* name;
    std::string faults;
    std::function<void(World&)> system;
    std::string disabled;
  };
  const Row rows[] = {
      {"by timeout", "{}", [](World& w) { w.disable_taps(true); }, "disabled timeout"},
      {"by user input", "{}", [](World& w) { w.disable_taps(false); }, "disabled user_input"},
      // With no time to answer, the first event disables the tap and goes on unchanged.
      {"callback too slow", R"({"tap_timeout_ms": 0})",
       [](World& w) {
         w.move_pointer({700, 981}, {0, 4});
       },
       "disabled timeout"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(desktop(R"({"display": 2})", R"("faults": )" + row.faults));
    const Resources before;
    Outcome result;
    {
      ReleasePair pair;
      WorkerHold hold(screens(), std::move(pair.release));
      EXPECT_TRUE(hold.wait_active());
      row.system(world);
      result = hold.join();
      // The end was told while the tap was still there, before the hold took it down: whoever
      // shows the hold in force stops before the tap is gone.
      EXPECT_EQ(hold.ended(), result);
      EXPECT_EQ(hold.taps_when_ended(), (std::vector<std::string>{"enabled", row.disabled}));
    }
    EXPECT_EQ(result, Outcome::failure("event tap disabled; lock released"));
    EXPECT_EQ(tap_states(world), (std::vector<std::string>{"enabled", row.disabled, "removed"}));
    for (const auto& move : logged(world, "pointer")) EXPECT_EQ(move["rewritten"], false);
    before.expect_unchanged();
  }
}

TEST(HoldUntil, AsksTheDockBrieflyWhileItsTapHoldsEveryMovementBack) {
  // The tap is in the event path from its creation, and its run loop serves it only once the
  // Dock has confirmed its place: a push made meanwhile waits for that.
  struct Row {
    const char* name;
    std::string answer;  ///< the Dock's "answer_ms"
    Outcome expected;
    bool push_rewritten;
  };
  const Row rows[] = {
      {"a slow Dock, in time: the push waits, then is held back", "50", Outcome::success(), true},
      // Without a limit of its own the check would wait the system's default of seconds, and
      // the system would disable the tap that keeps every event waiting.
      {"a Dock that never answers: the hold gives up in time, the push goes on", R"("never")",
       Outcome::failure("Dock did not answer in time"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(desktop(R"({"display": 2, "ax": {"answer_ms": )" + row.answer + "}}"));
    const Resources before;
    Outcome result;
    {
      ReleasePair pair;
      WorkerHold hold(screens(), std::move(pair.release));
      ASSERT_TRUE(testing::eventually([&] { return world.enabled_taps() == 1; }));
      // Returns once the event has gone through the tap or past it.
      world.move_pointer({700, 981}, {0, 4});
      if (row.expected.kind == Outcome::Kind::Success) {
        EXPECT_TRUE(hold.wait_active());
        platform::shutdown_write(pair.other.get());
      }
      result = hold.join();
    }
    EXPECT_EQ(result, row.expected) << result.text;
    EXPECT_EQ(tap_states(world), (std::vector<std::string>{"enabled", "disabled program", "removed"}))
        << "the system disabled the tap";
    const auto moves = logged(world, "pointer");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["rewritten"], row.push_rewritten);
    before.expect_unchanged();
  }
}

TEST(TapCallback, RewritesWithoutAllocatingAndStopsOnANotice) {
  install_world(desktop());
  const auto all = screens();
  bool disabled = false;
  TapRecord record{all, 1, Edge::Bottom, &disabled, platform::run_loop_get_current()};
  platform::EventSource source = platform::event_source_create(platform::EventSourceState::HIDSystem);
  platform::Event pushing = platform::event_create_mouse_event(source.get(), platform::EventType::MouseMoved,
                                                               {2000, 1079}, platform::MouseButton::Left);
  platform::Event inside = platform::event_create_mouse_event(source.get(), platform::EventType::MouseMoved,
                                                              {2000, 500}, platform::MouseButton::Left);
  std::size_t allocations = 0;
  {
    test_support::AllocationCounter counter;
    EXPECT_EQ(tap_callback(nullptr, platform::EventType::MouseMoved, pushing.get(), &record), pushing.get());
    EXPECT_EQ(tap_callback(nullptr, platform::EventType::MouseMoved, inside.get(), &record), inside.get());
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(platform::event_get_location(pushing.get()), (Point{2000, 1077}));
  EXPECT_EQ(platform::event_get_location(inside.get()), (Point{2000, 500}));
  EXPECT_FALSE(disabled);
  EXPECT_EQ(tap_callback(nullptr, platform::EventType::TapDisabledByUserInput, inside.get(), &record), inside.get());
  EXPECT_TRUE(disabled);
}

}  // namespace
}  // namespace gorvath_kelvo::lock
