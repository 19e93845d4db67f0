// The built program's move and lock commands, run on scenario files.

#include <gtest/gtest.h>

#include "support/process.h"

namespace gorvath_kelvo {
namespace {

using Outcome = testing::ScenarioRun;

Outcome run_with(const std::string& scenario_path, const std::vector<std::string>& arguments) {
  return testing::run_on_desktop(GK_PROGRAM, scenario_path, arguments);
}

Outcome run_on(const std::string& scenario, const std::vector<std::string>& arguments) {
  return run_with(testing::write_file(testing::scratch_path("scenario.json"), scenario), arguments);
}

std::string scenario_file(const std::string& name) { return std::string(GK_SCENARIOS) + "/" + name; }

const std::string kDisplays = R"("displays": [
    {"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024]},
    {"id": 2, "bounds": [1512, 0, 1920, 1080]}], "pointer": [700, 500])";

const std::string kReport =
    "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
    "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
    "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
    "Observed Dock: display 1\n";

const std::string kRestored = "Pointer restored: CGPoint { x: 700.0, y: 500.0 } -> CGPoint { x: 700.0, y: 500.0 }\n";

// Whether `text` is an elapsed time as the mover prints it: digits, maybe a fraction, a unit.
bool is_elapsed(std::string_view text) {
  for (std::string_view unit : {"ms", "µs", "ns", "s"}) {
    if (!text.ends_with(unit)) continue;
    text.remove_suffix(unit.size());
    const auto point = text.find('.');
    const auto digits = [](std::string_view part) {
      return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return point == std::string_view::npos ? digits(text)
                                           : digits(text.substr(0, point)) && digits(text.substr(point + 1));
  }
  return false;
}

// The restored pointer and the arrival on display 2, whatever the move took.
bool moved_to_2(std::string_view text) {
  const std::string arrival = "Dock moved to display 2 in ";
  if (!text.starts_with(kRestored) || !text.ends_with("\n")) return false;
  text.remove_prefix(kRestored.size());
  if (!text.starts_with(arrival)) return false;
  text.remove_prefix(arrival.size());
  text.remove_suffix(1);
  return is_elapsed(text);
}

std::string error_line(const std::string& message) { return "Error: \"" + message + "\"\n"; }

std::string locked_line(unsigned display, int pid) {
  return "Locked display " + std::to_string(display) + ". Release with kill -USR1 " + std::to_string(pid) +
         " or Ctrl+C.\n";
}

TEST(MoveCommand, MovesTheDockAndRestoresThePointer) {
  const Outcome run = run_with("", {"move", "2"});
  ASSERT_TRUE(run.process.out.starts_with(kReport)) << run.process.out;
  EXPECT_TRUE(moved_to_2(run.process.out.substr(kReport.size()))) << run.process.out;
  EXPECT_EQ(run.process.err, "");
  EXPECT_EQ(run.process.status, 0);
  const auto dock = run.events("dock");
  ASSERT_EQ(dock.size(), 1u);
  EXPECT_EQ(dock[0]["display"], 2);
  const auto moves = run.events("pointer");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back()["by"], "warp");
  EXPECT_EQ(moves.back()["x"], 700.0);
  EXPECT_EQ(moves.back()["y"], 500.0);
}

TEST(MoveCommand, LeavesADockThatIsAlreadyThere) {
  const Outcome run = run_with("", {"move", "1"});
  EXPECT_EQ(run.process.out, kReport + "Dock already on display 1\n");
  EXPECT_EQ(run.process.status, 0);
  EXPECT_TRUE(run.events("pointer").empty());
}

TEST(MoveCommand, AReleaseOrTerminationSignalCancelsTheMove) {
  // SIGUSR1 too: the lock's release signal must not kill a process whose move is under way
  // and leave the pointer at the Dock edge.
  for (const char* command : {"move", "lock"}) {
    for (const char* signal : {"INT", "TERM", "HUP", "USR1"}) {
      SCOPED_TRACE(std::string(command) + " " + signal);
      // The Dock never follows, so the move is still under way when the pointer sits on the edge.
      const Outcome run = run_on("{" + kDisplays + R"(, "dock": {"follows": false}, "script": [
                                 {"wait_for": {"pointer": [2472, 1079]}}, {"signal": ")" +
                                     signal + R"("}]})",
                                 {command, "2"});
      EXPECT_EQ(run.process.out, kReport + kRestored);
      EXPECT_EQ(run.process.err, error_line("move cancelled"));
      EXPECT_EQ(run.process.status, 1);
      ASSERT_FALSE(run.events("pointer").empty());
      EXPECT_EQ(run.events("pointer").back()["by"], "warp");
    }
  }
}

TEST(MoveCommand, RefusesToMoveWhenTheSystemWouldDropItsEvents) {
  // Trusted for Accessibility and still refused posting events: every push would be dropped
  // and the move would wait for a Dock that never comes. It refuses at once, for both
  // commands, and posts nothing.
  for (const char* command : {"move", "lock"}) {
    SCOPED_TRACE(command);
    const Outcome run = run_on("{" + kDisplays + R"(, "post_events": false})", {command, "2"});
    EXPECT_EQ(run.process.out,
              "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
              "Posting pointer events: false\n" +
                  kReport.substr(kReport.find('\n') + 1));
    EXPECT_EQ(run.process.err, error_line("permission to post pointer events required"));
    EXPECT_EQ(run.process.status, 1);
    EXPECT_TRUE(run.events("pointer").empty());
    EXPECT_TRUE(run.events("tap").empty());
  }
}

TEST(MoveCommand, APermissionTakenAwayDuringTheMoveIsNotTheUsersHand) {
  // The system drops the pushes of a process whose permission goes during the move: the
  // pointer stays where the last accepted push left it. Nobody touched it, so it goes home,
  // and the refusal is the error, for either permission taken away.
  for (const char* revoked : {R"({"post_events": false})", R"({"accessibility": false})"}) {
    SCOPED_TRACE(revoked);
    const Outcome run = run_on("{" + kDisplays + R"(, "dock": {"follows": false}, "script": [
                               {"wait_for": {"pointer": [2472, 1067]}}, )" +
                                   revoked + "]}",
                               {"move", "2"});
    EXPECT_EQ(run.process.out, kReport + kRestored);
    EXPECT_EQ(run.process.err, error_line("permission to post pointer events required"));
    EXPECT_EQ(run.process.status, 1);
    const auto moves = run.events("pointer");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back()["by"], "warp");
    EXPECT_EQ(moves.back()["x"], 700.0);
    EXPECT_EQ(moves.back()["y"], 500.0);
  }
}

// A Dock that answers each message to its accessibility elements in this many milliseconds,
// and a script that releases a lock once its tap is up.
std::string slow_dock(const char* answer) {
  return "{" + kDisplays + R"(, "dock": {"ax": {"answer_ms": )" + answer + R"(}}, "script": [
          {"wait_for": {"taps": 1}}, {"signal": "USR1"}]})";
}

// Each message to the Dock is given its own time, so a Dock that answers each within it is
// seen however many messages a look takes.
TEST(MoveCommand, SeesASlowDockWhereItIs) {
  for (const char* answer : {"100", "200"}) {
    SCOPED_TRACE(answer);
    const Outcome moved = run_on(slow_dock(answer), {"move", "1"});
    EXPECT_EQ(moved.process.out, kReport + "Dock already on display 1\n");
    EXPECT_EQ(moved.process.status, 0) << moved.process.err;
  }
}

TEST(LockCommand, HoldsASlowDockWhereItIs) {
  for (const char* answer : {"100", "200"}) {
    SCOPED_TRACE(answer);
    const Outcome locked = run_on(slow_dock(answer), {"lock", "1"});
    EXPECT_EQ(locked.process.out,
              kReport + "Dock already on display 1\n" + locked_line(1, locked.process.pid) + "Released display 1\n");
    EXPECT_EQ(locked.process.status, 0) << locked.process.err;
    EXPECT_TRUE(locked.events("pointer").empty());
  }
}

TEST(MoveCommand, InterruptScenarioFile) {
  const Outcome run = run_with(scenario_file("move-interrupted.json"), {"move", "2"});
  EXPECT_EQ(run.process.err, error_line("move cancelled"));
  EXPECT_EQ(run.process.status, 1);
}

TEST(MoveCommand, GivesUpWhenTheUserTakesThePointer) {
  const Outcome run = run_on("{" + kDisplays + R"(, "dock": {"follows": false}, "script": [
                             {"wait_for": {"pointer": [2472, 1071]}}, {"pointer": [100, 100]}]})",
                             {"move", "2"});
  EXPECT_EQ(run.process.out, kReport);
  EXPECT_EQ(run.process.err, error_line("cancelled by pointer input; retained CGPoint { x: 100.0, y: 100.0 } (last "
                                        "requested CGPoint { x: 2472.0, y: 1071.0 })"));
  EXPECT_EQ(run.process.status, 1);
  EXPECT_EQ(run.events("pointer").back()["by"], "user");
}

TEST(Commands, CheckTheirArgumentsInOrder) {
  struct Row {
    std::vector<std::string> arguments;
    std::string message;
    std::string scenario = "";
  };
  const std::string usage = "usage: gorvath-kelvo [move|lock DISPLAY_ID]";
  const std::string baseline = "move requires separate Spaces and independent displays";
  const std::string one_display = R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982]}]})";
  const std::string mirrored = R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "mirror": "m"},
                                                 {"id": 2, "bounds": [0, 0, 1512, 982], "mirror": "m"}]})";
  const std::string spaces_off = "{" + kDisplays + R"(, "separate_spaces": false})";
  const Row rows[] = {
      {{"move"}, usage},
      {{"lock"}, usage},
      {{"2"}, usage},
      {{"move", "1", "2"}, usage},
      {{"Move", "2"}, usage},
      {{"LOCK", "2"}, usage},
      {{"pin", "2"}, usage},
      {{"move", "-2"}, "invalid display ID"},
      {{"move", "2x"}, "invalid display ID"},
      {{"move", "4294967296"}, "invalid display ID"},
      {{"move", "99999999999999999999999"}, "invalid display ID"},
      {{"move", ""}, "invalid display ID"},
      {{"move", "+"}, "invalid display ID"},
      {{"move", "++2"}, "invalid display ID"},
      {{"move", " 2"}, "invalid display ID"},
      {{"lock", "0x2"}, "invalid display ID"},
      {{"move", "7"}, "display not connected"},
      {{"move", "0"}, "display not connected"},
      {{"lock", "4294967295"}, "display not connected"},
      {{"move", "1"}, baseline, one_display},
      {{"lock", "1"}, baseline, one_display},
      {{"move", "2"}, baseline, mirrored},
      {{"move", "2x"}, baseline, spaces_off},
      {{"lock", "7"}, baseline, spaces_off},
      {{"move", "1", "2"}, usage, spaces_off},
  };
  for (const auto& row : rows) {
    std::string args;
    for (const auto& a : row.arguments) args += "[" + a + "]";
    SCOPED_TRACE(args);
    const std::string scenario = row.scenario.empty() ? "{" + kDisplays + "}" : row.scenario;
    const Outcome report = run_on(scenario, {});
    const Outcome run = run_on(scenario, row.arguments);
    EXPECT_EQ(run.process.out, report.process.out);
    EXPECT_EQ(run.process.err, error_line(row.message));
    EXPECT_EQ(run.process.status, 1);
    EXPECT_TRUE(run.events("pointer").empty());
  }
}

TEST(Commands, AcceptAPlusSignAndLeadingZeros) {
  for (const char* id : {"+2", "002", "+0000000002"}) {
    SCOPED_TRACE(id);
    const Outcome run = run_on("{" + kDisplays + "}", {"move", id});
    EXPECT_EQ(run.process.status, 0) << run.process.err;
    ASSERT_EQ(run.events("dock").size(), 1u);
    EXPECT_EQ(run.events("dock")[0]["display"], 2);
  }
}

TEST(LockCommand, HoldsAgainstTheUsersPushesUntilAReleaseSignal) {
  for (const char* signal : {"USR1", "INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    const Outcome run = run_on("{" + kDisplays + R"(, "script": [
                               {"wait_for": {"taps": 1}},
                               {"pointer": [700, 981], "delta": [0, 4]},
                               {"pointer": [700, 981], "delta": [0, 4]},
                               {"pointer": [700, 981], "delta": [0, 4]},
                               {"signal": ")" +
                                   signal + R"("}]})",
                               {"lock", "2"});
    ASSERT_TRUE(run.process.out.starts_with(kReport)) << run.process.out;
    const std::string after = run.process.out.substr(kReport.size());
    const std::string tail = locked_line(2, run.process.pid) + "Released display 2\n";
    ASSERT_TRUE(after.ends_with(tail)) << after;
    EXPECT_TRUE(moved_to_2(after.substr(0, after.size() - tail.size()))) << after;
    EXPECT_EQ(run.process.err, "");
    EXPECT_EQ(run.process.status, 0);
    // Each push at display 1's Dock edge is pulled back 3 points inside; the Dock stays.
    std::size_t pushes = 0;
    for (const auto& move : run.events("pointer")) {
      if (move["by"] != "user") continue;
      ++pushes;
      EXPECT_EQ(move["rewritten"], true);
      EXPECT_EQ(move["y"], 979.0);
    }
    EXPECT_EQ(pushes, 3u);
    ASSERT_EQ(run.events("dock").size(), 1u);
    // An ordinary user's process gets its tap where the session's events enter (only root
    // gets one where HID events do); torn down in the reverse of its set-up: disabled by the
    // hold, then removed.
    const auto taps = run.events("tap");
    ASSERT_EQ(taps.size(), 3u);
    for (const auto& tap : taps) EXPECT_EQ(tap["location"], "session");
    EXPECT_EQ(taps[0]["state"], "enabled");
    EXPECT_EQ(taps[1]["state"], "disabled");
    EXPECT_EQ(taps[1]["reason"], "program");
    EXPECT_EQ(taps[2]["state"], "removed");
  }
}

TEST(LockCommand, ADragIsNotConstrained) {
  const Outcome run = run_with(scenario_file("lock-user-pushes.json"), {"lock", "2"});
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  const auto moves = run.events("pointer");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back()["by"], "drag");
  EXPECT_EQ(moves.back()["rewritten"], false);
  EXPECT_EQ(moves.back()["y"], 981.0);
}

TEST(LockCommand, HoldsADockThatIsAlreadyThere) {
  const Outcome run =
      run_on("{" + kDisplays + R"(, "script": [{"wait_for": {"taps": 1}}, {"signal": "USR1"}]})", {"lock", "1"});
  EXPECT_EQ(run.process.out,
            kReport + "Dock already on display 1\n" + locked_line(1, run.process.pid) + "Released display 1\n");
  EXPECT_EQ(run.process.status, 0);
}

TEST(LockCommand, ServesItsTapAsInteractiveWork) {
  // The tap sits in the event path of the whole system: the thread that serves it asks to be
  // scheduled as interactive work; a move alone does not.
  const std::string desktop = "{" + kDisplays + R"(, "script": [{"wait_for": {"taps": 1}}, {"signal": "USR1"}]})";
  const Outcome locked = run_on(desktop, {"lock", "1"});
  EXPECT_EQ(locked.process.status, 0) << locked.process.err;
  const auto asked = locked.events("qos");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["class"], "user_interactive");
  EXPECT_TRUE(run_on(desktop, {"move", "2"}).events("qos").empty());
}

TEST(LockCommand, EndsWhenTheSystemDisablesTheTap) {
  struct Row {
    const char* name;
    std::string scenario;
    std::string reason;
  };
  const Row rows[] = {
      {"by timeout", testing::read_file(scenario_file("lock-tap-disabled.json")), "timeout"},
      {"by user input", "{" + kDisplays + R"(, "script": [{"wait_for": {"taps": 1}}, {"disable_taps": "user_input"}]})",
       "user_input"},
      {"callback given no time", "{" + kDisplays + R"(, "faults": {"tap_timeout_ms": 0},
          "script": [{"wait_for": {"taps": 1}}, {"pointer": [700, 981], "delta": [0, 4]}]})",
       "timeout"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome run = run_on(row.scenario, {"lock", "2"});
    EXPECT_TRUE(run.process.out.ends_with(locked_line(2, run.process.pid))) << run.process.out;
    EXPECT_EQ(run.process.err, error_line("event tap disabled; lock released"));
    EXPECT_EQ(run.process.status, 1);
    // Enabled when made, disabled by the system once, removed by the hold: the system may
    // disable it before the hold's own enabling, which then shows as a second "enabled",
    // and the hold then disables it itself as it takes it down.
    const auto taps = run.events("tap");
    ASSERT_GE(taps.size(), 3u);
    EXPECT_EQ(taps.front()["state"], "enabled");
    EXPECT_EQ(taps.back()["state"], "removed");
    int by_the_system = 0;
    for (const auto& tap : taps) {
      if (tap["state"] != "disabled" || tap["reason"] == "program") continue;
      ++by_the_system;
      EXPECT_EQ(tap["reason"], row.reason);
    }
    EXPECT_EQ(by_the_system, 1);
  }
}

TEST(LockCommand, FailsCleanlyWhenTheSystemRefuses) {
  struct Row {
    const char* name;
    std::string faults;
    std::string message;
    bool moved;   // whether the move ran before the failure
    bool tapped;  // whether a tap was made (and is removed again)
  };
  const Row rows[] = {
      {"signal handler refused", R"({"signal": 22})", "Invalid argument (os error 22)", false, false},
      {"no socket pair", R"({"socketpair": 24})", "Too many open files (os error 24)", true, false},
      {"no descriptor object", R"({"fd_object": true})", "cannot monitor release requests", true, false},
      {"no descriptor source", R"({"fd_source": true})", "cannot attach release signal", true, false},
      {"no event tap", R"({"event_tap": true})", "permission to filter pointer events required", true, false},
      {"no run-loop source for the tap", R"({"tap_source": true})", "no run-loop source for the event tap", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome run = run_on("{" + kDisplays + R"(, "faults": )" + row.faults + "}", {"lock", "2"});
    ASSERT_TRUE(run.process.out.starts_with(kReport)) << run.process.out;
    const std::string after = run.process.out.substr(kReport.size());
    if (row.moved) {
      EXPECT_TRUE(moved_to_2(after)) << after;
    } else {
      EXPECT_EQ(after, "");
    }
    EXPECT_EQ(run.process.err, error_line(row.message));
    EXPECT_EQ(run.process.status, 1);
    // A tap is in the event path from the moment it is made; one without a run-loop source
    // is disabled and goes again at once.
    const auto taps = run.events("tap");
    ASSERT_EQ(taps.size(), row.tapped ? 3u : 0u);
    if (row.tapped) {
      EXPECT_EQ(taps[1]["state"], "disabled");
      EXPECT_EQ(taps[1]["reason"], "program");
      EXPECT_EQ(taps.back()["state"], "removed");
    }
  }
}

}  // namespace
}  // namespace gorvath_kelvo
