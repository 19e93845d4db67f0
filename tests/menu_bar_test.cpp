// The menu-bar application, run from the built bundle on scenario files: the menu as it
// opens at each step, and the state machine of pins, waits, messages and quitting as the
// log shows it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace gorvath_kelvo {
namespace {

using json = testing::Json;
using testing::Finished;

// A finished run of the bundle: its status, output and the world's log.
struct BundleRun : testing::ScenarioRun {
  // The position of the n-th (0-based) event with that name, or -1.
  long nth_index(std::string_view name, std::size_t n) const {
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i]["event"] == json(name) && n-- == 0) return static_cast<long>(i);
    }
    return -1;
  }
  std::vector<json> menus() const {
    std::vector<json> out;
    for (const auto& line : events("menu")) out.push_back(line["items"]);
    return out;
  }
  // The states the event taps went through, in order.
  std::vector<std::string> tap_states() const {
    std::vector<std::string> out;
    for (const auto& tap : events("tap")) out.push_back(tap["state"].get<std::string>());
    return out;
  }
  // The position of the first event with that name (and, when given, that field value),
  // or -1.
  long index_of(std::string_view name, std::string_view field = {}, const json& value = {}) const {
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (!(log[i]["event"] == json(name))) continue;
      if (field.empty() || log[i][field] == value) return static_cast<long>(i);
    }
    return -1;
  }
};

BundleRun run_bundle(const std::string& scenario) {
  const std::string desktop = testing::write_file(testing::scratch_path("scenario.json"), scenario);
  return {testing::run_on_desktop(GK_BUNDLE_PROGRAM, desktop)};
}

// The two displays of the default desktop, display 2 with a UUID of its own.
const std::string kBuiltIn =
    R"({"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024], "name": "Built-in Retina Display"})";
const std::string kMonitorUuid = "6f1d2c3b-0000-4000-8000-00000000a002";
std::string monitor(int id, const std::string& bounds = "[1512, 0, 1920, 1080]") {
  return R"({"id": )" + std::to_string(id) + R"(, "bounds": )" + bounds + R"(, "name": "27-inch Monitor", "uuid": ")" +
         kMonitorUuid + R"("})";
}

// A scenario on the two displays (the Dock on display 1) with these further fields and
// this script.
std::string scenario(const std::string& script, const std::string& fields = {}) {
  std::string text = R"({"displays": [)" + kBuiltIn + ", " + monitor(2) + R"(], "cpu": 0, "dock": {"display": 1})";
  if (!fields.empty()) text += ", " + fields;
  return text + R"(, "script": [)" + script + "]}";
}

// The scenario text with its `from` replaced by `to`.
std::string with(std::string text, std::string_view from, std::string_view to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Pinning display 2 and waiting until the hold is in force: a push at display 1's Dock
// edge goes through the pin's event tap only once the pin's worker serves it.
const std::string kPinMonitor = R"({"choose": "27-inch Monitor"}, {"wait_for": {"taps": 1}},
                                   {"pointer": [700, 981], "delta": [0, 4]})";
const std::string kQuit = R"({"choose": "Quit Gorvath Kelvo"})";

// Menu items as the log lists them.
json header(const std::string& text, const char* symbol, const char* tint) {
  return json::object({{"title", text},
                       {"enabled", false},
                       {"action", nullptr},
                       {"tag", 0},
                       {"checked", false},
                       {"view", json::object({{"text", text}, {"symbol", symbol}, {"tint", tint}})}});
}
json off() { return header("Dock pinning off", "pin", "secondaryLabelColor"); }
json pinned(const std::string& name) { return header("Pinned to " + name, "pin.fill", "controlAccentColor"); }
json moving(const std::string& name) {
  return header("Moving Dock to " + name + "\u2026", "arrow.right.circle", "secondaryLabelColor");
}
json waiting(const std::string& name) { return header("Waiting for " + name, "clock", "secondaryLabelColor"); }
json line(const std::string& text) {
  return json::object({{"title", text}, {"enabled", false}, {"action", nullptr}, {"tag", 0}, {"checked", false}});
}
json separator() { return json::object({{"separator", true}}); }
json display(const std::string& title, long id, bool enabled = true, bool checked = false) {
  return json::object({{"title", title},
                       {"enabled", enabled},
                       {"action", enabled ? json("selectDisplay:") : json(nullptr)},
                       {"tag", id},
                       {"checked", checked}});
}
json action(const std::string& title, const char* selector, bool checked = false) {
  return json::object({{"title", title}, {"enabled", true}, {"action", selector}, {"tag", 0}, {"checked", checked}});
}
json built_in(bool enabled = true) { return display("Built-in Retina Display", 1, enabled); }
json monitor_item(long id = 2, bool checked = false) { return display("27-inch Monitor", id, true, checked); }
json quit_item() { return action("Quit Gorvath Kelvo", "quit:"); }
json login_item(bool checked = false) { return action("Open at Login", "openAtLogin:", checked); }
json unpin_item() { return action("Unpin Dock", "unpin:"); }

json menu(const std::vector<json>& items) { return json::list(items); }
// The menu with nothing pinned and both displays free to choose.
json idle_menu(long monitor = 2) {
  return menu({off(), separator(), built_in(), monitor_item(monitor), separator(), login_item(), quit_item()});
}

const char* const kDisplaysChanged = "Display configuration changed. Select a display to pin Dock again.";

void expect_quit_cleanly(const BundleRun& run) {
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back()["event"], "terminate");
}

// Every menu the run logged, in order: also those opened to choose an item, the last one
// to choose Quit.
void expect_menus(const BundleRun& run, const std::vector<json>& expected) {
  const auto menus = run.menus();
  ASSERT_EQ(menus.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("menu " + std::to_string(i));
    EXPECT_EQ(menus[i], expected[i]);
  }
}

TEST(MenuBar, PinUnplugAndReplugUnderAnotherIdThenQuitWhilePinned) {
  const std::string replugged = "[" + kBuiltIn + ", " + monitor(7) + "]";
  const BundleRun run = run_bundle(scenario(R"({"open_menu": true}, )" + kPinMonitor + R"(, {"open_menu": true},
      {"displays": [)" + kBuiltIn + R"(]}, {"open_menu": true},
      {"displays": )" + replugged + R"(}, {"wait_for": {"taps": 1}}, {"pointer": [700, 981], "delta": [0, 4]},
      {"open_menu": true}, )" + kQuit));
  expect_quit_cleanly(run);
  expect_menus(
      run, {
               // The first opening also shows the menu the start-up filled once.
               idle_menu(),
               // Choosing opens the menu too.
               idle_menu(),
               menu({pinned("27-inch Monitor"), separator(), built_in(), monitor_item(2, true), separator(),
                     unpin_item(), login_item(), quit_item()}),
               menu({waiting("27-inch Monitor"), line("Connect a second display in extended mode."), separator(),
                     built_in(false), separator(), action("Cancel Auto-Repin", "unpin:"), login_item(), quit_item()}),
               menu({pinned("27-inch Monitor"), separator(), built_in(), monitor_item(7, true), separator(),
                     unpin_item(), login_item(), quit_item()}),
               // Quit is chosen from the same menu.
               menu({pinned("27-inch Monitor"), separator(), built_in(), monitor_item(7, true), separator(),
                     unpin_item(), login_item(), quit_item()}),
           });
  // The hold rewrote the pushes against display 1's Dock edge, both times.
  int rewritten = 0;
  for (const auto& p : run.events("pointer")) rewritten += p["by"] == "user" && p["rewritten"] == true ? 1 : 0;
  EXPECT_EQ(rewritten, 2);
  EXPECT_GE(run.index_of("dock", "display", 7), 0);
  // Quitting stopped the worker (its tap removed) before the application terminated.
  const auto taps = run.events("tap");
  ASSERT_FALSE(taps.empty());
  EXPECT_EQ(taps.back()["state"], "removed");
  EXPECT_LT(run.index_of("tap", "state", "removed"), run.index_of("terminate"));
}

TEST(MenuBar, OpenAtLoginFollowsTheSystemsLoginItem) {
  // Each status the system may give the application's login item: what the menu shows,
  // what choosing "Open at Login" asks of the system, and what the menu shows after. The
  // user allowing it in System Settings comes last, as the script's step.
  const char* const kApproval = "Allow Gorvath Kelvo in Login Items to open it at login.";
  struct Row {
    const char* name;
    std::string login_item;  ///< the scenario's
    bool checked_before;
    std::optional<std::string> call;  ///< register or unregister, none: the system's settings open
    bool checked_after;
    bool approval_after;
    bool settings_opened;
  };
  const Row rows[] = {
      {"not registered", R"({"status": "not_registered"})", false, "register", true, false, false},
      {"enabled", R"({"status": "enabled"})", true, "unregister", false, false, false},
      {"not found", R"({"status": "not_found"})", false, "register", true, false, false},
      // Registered, awaiting the user: only System Settings can go on from here.
      {"requires approval", R"({"status": "requires_approval"})", false, std::nullopt, false, true, true},
      // Registering leaves it awaiting the user: Login Items opens at once.
      {"registered, then awaiting approval", R"({"needs_approval": true})", false, "register", false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const BundleRun run = run_bundle(scenario(R"({"open_menu": true}, {"choose": "Open at Login"}, {"open_menu": true},
                                                 {"login_item": "enabled"}, {"open_menu": true}, )" +
                                                  kQuit,
                                              R"("login_item": )" + row.login_item));
    expect_quit_cleanly(run);
    const auto menus = run.menus();
    // Opened by the script three times, by "Open at Login" and by Quit.
    ASSERT_EQ(menus.size(), 5u);
    const auto login_item_of = [](const json& items) { return items[items.size() - 2]; };
    const auto has_approval_line = [&](const json& items) {
      for (const auto& item : items.elements()) {
        if (item["title"] == json(kApproval)) return true;
      }
      return false;
    };
    EXPECT_EQ(login_item_of(menus[0]), login_item(row.checked_before));
    EXPECT_EQ(has_approval_line(menus[0]), row.login_item.find("requires_approval") != std::string::npos);
    EXPECT_EQ(login_item_of(menus[2]), login_item(row.checked_after));
    EXPECT_EQ(has_approval_line(menus[2]), row.approval_after);
    // Allowed in System Settings: checked, and nothing more to approve.
    EXPECT_EQ(login_item_of(menus[3]), login_item(true));
    EXPECT_FALSE(has_approval_line(menus[3]));

    const auto calls = run.events("login_item");
    ASSERT_EQ(calls.size(), row.call ? 2u : 1u);
    if (row.call) {
      EXPECT_EQ(calls[0]["by"], *row.call);
      EXPECT_EQ(calls[0]["ok"], true);
    }
    EXPECT_EQ(calls.back()["by"], "user");
    EXPECT_EQ(run.index_of("open_login_items") >= 0, row.settings_opened);
  }
}

TEST(MenuBar, ALoginItemChangeTheSystemRefusesIsTheMessage) {
  // The system's reason, as it gives it; the next change it makes takes the message away.
  const BundleRun run = run_bundle(scenario(
      R"({"choose": "Open at Login"}, {"open_menu": true}, {"choose": "Open at Login"}, {"open_menu": true}, )" + kQuit,
      R"("login_item": {"refusal": "Operation not permitted"})"));
  expect_quit_cleanly(run);
  const auto menus = run.menus();
  ASSERT_GE(menus.size(), 2u);
  EXPECT_EQ(menus[1][1], line("Open at Login could not be changed: Operation not permitted"));
  EXPECT_EQ(menus[1][menus[1].size() - 2], login_item(false));
  const auto calls = run.events("login_item");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]["ok"], false);
  EXPECT_EQ(calls[0]["status"], "not_registered");
}

// The monitor pinned, then `steps`: a hold, or a move still under way when they come (the
// Dock does not follow).
std::string pin_then(bool holding, const std::string& steps) {
  return holding ? scenario(kPinMonitor + ", " + steps)
                 : with(scenario(R"({"choose": "27-inch Monitor"}, {"delay_ms": 150}, )" + steps),
                        R"("dock": {"display": 1})", R"("dock": {"display": 1, "follows": false})");
}

// The pin released before the log's line `bound`: a hold's tap removed, a move's pointer put
// back where the user left it.
void expect_released_before(const BundleRun& run, bool holding, long bound) {
  if (holding) {
    const long removed = run.index_of("tap", "state", "removed");
    ASSERT_GE(removed, 0);
    EXPECT_LT(removed, bound);
  } else {
    const long warped = run.index_of("pointer", "by", "warp");
    ASSERT_GE(warped, 0) << "the pointer was left at the Dock edge";
    EXPECT_LT(warped, bound);
    EXPECT_EQ(run.log[warped]["x"], json(756.0));
    EXPECT_EQ(run.log[warped]["y"], json(491.0));
  }
}

TEST(MenuBar, WhoeverEndsTheApplicationThePinIsReleasedFirst) {
  // Logging out, a quit sent by another program (the system's terminate:) and the
  // termination signals all end the application through its delegate, which releases the
  // pin as Quit does: a move under way puts the pointer back, a hold removes its tap.
  const char* const enders[] = {R"({"terminate": true})", R"({"signal": "TERM"})", R"({"signal": "INT"})",
                                R"({"signal": "HUP"})"};
  for (const bool holding : {false, true}) {
    for (const char* ender : enders) {
      SCOPED_TRACE(std::string(holding ? "holding, " : "moving, ") + ender);
      const BundleRun run = run_bundle(pin_then(holding, ender));
      expect_quit_cleanly(run);
      const long ended = run.index_of("terminate");
      expect_released_before(run, holding, ended);
      // The pin's worker asked for interactive scheduling, and the pin kept the application
      // out of App Nap until it was released.
      EXPECT_GE(run.index_of("qos", "thread", "Dock pin"), 0);
      const long ended_activity = run.index_of("activity", "state", "ended");
      EXPECT_GE(run.index_of("activity", "state", "begun"), 0);
      ASSERT_GE(ended_activity, 0);
      EXPECT_LT(ended_activity, ended);
    }
  }
}

TEST(MenuBar, AnEndIsActedOnSoonWhateverTheDockDoes) {
  // Each message of a look of the move at the Dock is given a quarter of a second, and the
  // end is looked at between the messages, so the end is acted on within about that however
  // slowly the Dock answers, not after the system's own messaging timeout of seconds
  // (logging out does not wait that long for an application), nor after the rest of a look
  // of a Dock that answers each message just in time. The end comes as the move's first
  // push lands.
  for (const char* answer : {"5000", R"("never")", "240"}) {
    for (const char* ender : {R"({"signal": "TERM"})", R"({"terminate": true})"}) {
      SCOPED_TRACE(std::string(answer) + ", " + ender);
      const BundleRun run = run_bundle(with(
          scenario(R"({"choose": "27-inch Monitor"}, {"wait_for": {"pointer": [2472, 1067]}}, )" + std::string(ender)),
          R"("dock": {"display": 1})",
          std::string(R"("dock": {"display": 1, "follows": false, "ax": {"answer_ms": )") + answer + "}}"));
      expect_quit_cleanly(run);
      const auto moves = run.events("pointer");
      ASSERT_GE(moves.size(), 2u);
      EXPECT_EQ(moves.front()["by"], "post");
      EXPECT_EQ(moves.back()["by"], "warp");
      EXPECT_EQ(moves.back()["x"], json(756.0));
      // One message's time, the pace and a step; a whole look of that Dock (three messages)
      // or seconds would mean the end waited for the Dock.
      EXPECT_LT(run.log.back()["t"].get<double>() - moves.front()["t"].get<double>(), 600.0);
    }
  }
}

TEST(MenuBar, APermissionTakenAwayDuringTheMoveLeavesThePointerHome) {
  // The system drops the pushes once the permission goes: the pointer is not the user's, so
  // the move puts it back, and the menu shows the refusal.
  const BundleRun run =
      run_bundle(with(scenario(R"({"choose": "27-inch Monitor"}, {"wait_for": {"pointer": [2472, 1067]}},
                                                    {"post_events": false}, {"wait_for": {"pointer": [756, 491]}},
                                                    {"delay_ms": 200, "open_menu": true}, )" +
                               kQuit),
                      R"("dock": {"display": 1})", R"("dock": {"display": 1, "follows": false})"));
  expect_quit_cleanly(run);
  EXPECT_TRUE(run.events("wait_timeout").empty());
  const auto moves = run.events("pointer");
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves.back()["by"], "warp");
  const auto menus = run.menus();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[1],
            menu({off(), line("permission to post pointer events required. Select a display to try again."),
                  line("Allow posting pointer events to move the Dock."), separator(), built_in(), monitor_item(),
                  separator(), action("Open Accessibility Settings\u2026", "openAccessibility:"), login_item(),
                  quit_item()}));
}

TEST(MenuBar, ASignalAsTheStatusItemAppearsIsHeard) {
  // The signals are heard before anything is shown: one sent as the status item appears
  // does what it does later. A termination signal ends the application through terminate:
  // (status 0); SIGUSR1 finds no pin to release, and the application goes on. The moment is
  // a millisecond wide: each signal is sent in a few runs.
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer holds back an asynchronous signal that lands outside a blocking call
  // until a later point of its own, and one that lands while the application sets itself up
  // is at times held until another signal comes (seen here: the main thread waiting in poll,
  // the handler never run). The program's order is what this test checks; the other builds
  // check it.
  GTEST_SKIP() << "ThreadSanitizer defers signals that land during the set-up";
#endif
  for (int attempt = 0; attempt < 5; ++attempt) {
    for (const char* signal : {"TERM", "INT", "HUP", "USR1"}) {
      SCOPED_TRACE(std::string(signal) + ", attempt " + std::to_string(attempt));
      const bool ends = std::string_view(signal) != "USR1";
      std::string steps = R"({"wait_for": {"status_item": true}}, {"signal": ")" + std::string(signal) + R"("})";
      if (!ends) steps += R"(, {"delay_ms": 100, "open_menu": true}, )" + kQuit;
      const BundleRun run = run_bundle(scenario(steps));
      expect_quit_cleanly(run);
      EXPECT_TRUE(run.events("wait_timeout").empty());
      if (!ends) {
        const auto menus = run.menus();
        ASSERT_EQ(menus.size(), 2u);
        EXPECT_EQ(menus[0], idle_menu());
      }
    }
  }
}

TEST(MenuBar, SigusrOneReleasesThePinAndTheApplicationGoesOn) {
  // The command line's "let go", sent to the menu-bar application: the pin is released as
  // Unpin releases it (a move under way puts the pointer back, a hold removes its tap), and
  // the application goes on until it is quit.
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "holding" : "moving");
    const std::string release = R"({"signal": "USR1"}, {"delay_ms": 300, "open_menu": true}, )" + kQuit;
    const BundleRun run = run_bundle(pin_then(holding, release));
    expect_quit_cleanly(run);
    const auto menus = run.menus();
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(menus.back()[0]["title"], "Dock pinning off");
    expect_released_before(run, holding, run.index_of("choose", "title", json("Quit Gorvath Kelvo")));
  }
}

TEST(MenuBar, SigtermEndsItWhicheverPartOfItsSignalSetUpTheSystemRefuses) {
  // The signals' writers are installed last, each once the main run loop reads what they
  // write: a part the system refuses leaves the signals their default action, and the
  // process ends at once; no signal is written to a descriptor that nobody reads, which
  // would swallow it and leave the application running.
  struct Row {
    const char* name;
    std::string faults;
    bool gracefully;  ///< through terminate:, the pin released first
  };
  const Row rows[] = {
      {"nothing refused", "{}", true},
      {"no socket pair", R"({"socketpair": 24})", false},
      {"no descriptor object", R"({"fd_object": true})", false},
      {"no run-loop source for it", R"({"fd_source": true})", false},
      {"no signal handler", R"({"signal": 22})", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The same refusal may stop the pin too; the signal comes either way.
    const BundleRun run =
        run_bundle(scenario(R"({"choose": "27-inch Monitor"}, {"wait_for": {"dock": 2}, "timeout_ms": 2000},
                                                 {"delay_ms": 200, "signal": "TERM"})",
                            R"("faults": )" + row.faults));
    if (row.gracefully) {
      expect_quit_cleanly(run);
    } else {
      EXPECT_EQ(run.process.status, 128 + SIGTERM) << run.process.err;
    }
    // The pointer is where the user left it: a move that ran put it back before the end.
    const auto moves = run.events("pointer");
    if (!moves.empty()) {
      EXPECT_EQ(moves.back()["by"], "warp");
      EXPECT_EQ(moves.back()["x"], json(756.0));
      EXPECT_EQ(moves.back()["y"], json(491.0));
    }
  }
}

TEST(MenuBar, AnAutomaticRepinRefusedForTheSameReasonTheMenuGivesShowsItOnce) {
  // The monitor comes back mirroring the panel: the repin is refused with the sentence the
  // menu shows as its reason line anyway.
  const std::string mirrored_panel =
      R"({"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "name": "Built-in Retina Display", "mirror": "m"})";
  const std::string mirrored_monitor =
      R"({"id": 7, "bounds": [0, 0, 1512, 982], "name": "27-inch Monitor", "uuid": ")" + kMonitorUuid +
      R"(", "mirror": "m"})";
  const BundleRun run = run_bundle(scenario(kPinMonitor + R"(, {"displays": [)" + kBuiltIn + R"(]},
      {"displays": [)" + mirrored_panel + ", " +
                                            mirrored_monitor + R"(]}, {"open_menu": true}, )" + kQuit));
  expect_quit_cleanly(run);
  const auto menus = run.menus();
  ASSERT_GE(menus.size(), 2u);
  const json mirroring = line("Turn off display mirroring in System Settings \u2192 Displays.");
  EXPECT_EQ(menus[menus.size() - 2],
            menu({off(), mirroring, separator(), built_in(false), display("27-inch Monitor", 7, false), separator(),
                  login_item(), quit_item()}));
}

TEST(MenuBar, PinChooseAgainAndUnpin) {
  const BundleRun run = run_bundle(scenario(kPinMonitor + R"(, {"choose": "27-inch Monitor"}, {"choose": "Unpin Dock"},
      {"open_menu": true}, )" + kQuit));
  expect_quit_cleanly(run);
  const json pinned_menu = menu({pinned("27-inch Monitor"), separator(), built_in(), monitor_item(2, true), separator(),
                                 unpin_item(), login_item(), quit_item()});
  expect_menus(run, {
                        idle_menu(),
                        pinned_menu,  // choosing the pinned display again changes nothing
                        pinned_menu,
                        idle_menu(),
                        idle_menu(),
                    });
  const auto chosen = run.events("choose");
  ASSERT_EQ(chosen.size(), 4u);
  for (const auto& c : chosen) EXPECT_EQ(c["ok"], true) << c;
  // Only one pin was made: one tap, disabled and removed by the unpin before the last opening.
  EXPECT_EQ(run.tap_states(), (std::vector<std::string>{"enabled", "disabled", "removed"}));
}

TEST(MenuBar, ThePinEndsWithAMessage) {
  struct Row {
    const char* name;
    std::string steps;
    std::string message;
  };
  const Row rows[] = {
      {"rearranged", R"({"displays": [)" + kBuiltIn + ", " + monitor(2, "[1512, 100, 1920, 1080]") + "]}",
       kDisplaysChanged},
      {"resolution changed", R"({"displays": [)" + kBuiltIn + ", " + monitor(2, "[1512, 0, 2560, 1440]") + "]}",
       kDisplaysChanged},
      {"the id handed to another display",
       R"({"displays": [)" + kBuiltIn + R"(, {"id": 2, "bounds": [1512, 0, 1920, 1080], "name": "27-inch Monitor"}]})",
       ""},
      {"sleep", R"({"sleep": true})", "Mac slept. Select a display to pin Dock again."},
      {"wake", R"({"wake": true})", "Mac slept. Select a display to pin Dock again."},
      {"Dock restart", R"({"dock": "restart"})", "Dock restarted. Select a display to pin Dock again."},
      {"Dock quit", R"({"dock": "quit"})", "Dock restarted. Select a display to pin Dock again."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const BundleRun run = run_bundle(scenario(kPinMonitor + ", " + row.steps + R"(, {"open_menu": true}, )" + kQuit));
    expect_quit_cleanly(run);
    const auto menus = run.menus();
    ASSERT_EQ(menus.size(), 3u);
    if (row.message.empty()) {
      // Another physical display took the id: the pin in force waits for its own display.
      EXPECT_EQ(menus[1][0], waiting("27-inch Monitor"));
      EXPECT_EQ(menus[1][menus[1].size() - 3], action("Cancel Auto-Repin", "unpin:"));
    } else {
      EXPECT_EQ(menus[1][0], off());
      EXPECT_EQ(menus[1][1], line(row.message));
      EXPECT_EQ(menus[1][menus[1].size() - 3], separator());  // no Unpin Dock
    }
    // The event released the pin: its worker was stopped before the menu opened again.
    const long removed = run.index_of("tap", "state", "removed");
    EXPECT_GE(removed, 0);
    EXPECT_LT(removed, run.nth_index("menu", 1));
  }
}

TEST(MenuBar, AMoveInProgressOrADisplayWithoutUuidIsNotAwaited) {
  struct Row {
    const char* name;
    std::string fields;
    std::string steps;
  };
  const Row rows[] = {
      // The Dock never follows, so the pin is still moving when the display goes.
      {"still moving", R"("dock": {"display": 1, "follows": false})",
       R"({"choose": "27-inch Monitor"}, {"displays": [)" + kBuiltIn + "]}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string text = R"({"displays": [)" + kBuiltIn + ", " + monitor(2) + R"(], "cpu": 0, )" + row.fields +
                       R"(, "script": [)" + row.steps + R"(, {"open_menu": true}, )" + kQuit + "]}";
    const BundleRun run = run_bundle(text);
    expect_quit_cleanly(run);
    const auto menus = run.menus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[1], menu({off(), line(kDisplaysChanged), line("Connect a second display in extended mode."),
                              separator(), built_in(false), separator(), login_item(), quit_item()}));
  }
  // A display without a UUID cannot be recognised when it comes back.
  const std::string no_uuid = R"({"id": 2, "bounds": [1512, 0, 1920, 1080], "name": "27-inch Monitor", "uuid": null})";
  const BundleRun run = run_bundle(R"({"displays": [)" + kBuiltIn + ", " + no_uuid +
                                   R"(], "cpu": 0, "dock": {"display": 1}, "script": [)" + kPinMonitor +
                                   R"(, {"displays": [)" + kBuiltIn + R"(]}, {"open_menu": true}, )" + kQuit + "]}");
  expect_quit_cleanly(run);
  const auto menus = run.menus();
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[1][1], line(kDisplaysChanged));
}

TEST(MenuBar, CancelAutoRepinForgetsTheDisplay) {
  const BundleRun run = run_bundle(scenario(kPinMonitor + R"(, {"displays": [)" + kBuiltIn + R"(]},
      {"choose": "Cancel Auto-Repin"}, {"displays": [)" +
                                            kBuiltIn + ", " + monitor(9) + R"(]},
      {"open_menu": true}, )" + kQuit));
  expect_quit_cleanly(run);
  const auto menus = run.menus();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[1][0], waiting("27-inch Monitor"));
  EXPECT_EQ(menus[2], idle_menu(9));
  EXPECT_EQ(run.tap_states(), (std::vector<std::string>{"enabled", "disabled", "removed"}));  // no second pin
}

TEST(MenuBar, WithoutAccessibilityTheMenuLeadsToTheSettings) {
  // Trusted for Accessibility but refused posting events, the process cannot move the Dock
  // either: the menu names that permission, and the settings item asks for both (both are
  // granted in the same list).
  struct Row {
    const char* name;
    std::string desktop;
    std::string granted;  ///< the step that grants what was missing
    std::string line;     ///< what the menu says is missing
    std::string message;  ///< the refusal of a chosen display
    std::size_t post_prompts;
  };
  const Row rows[] = {
      {"not trusted", R"("accessibility": false)", R"({"accessibility": true})",
       "Allow Accessibility to move and pin the Dock.",
       "Allow Gorvath Kelvo in Privacy & Security \u2192 Accessibility, then select a display again.", 0},
      {"trusted, posting refused", R"("post_events": false)", R"({"post_events": true})",
       "Allow posting pointer events to move the Dock.",
       "Allow Gorvath Kelvo to post pointer events in Privacy & Security \u2192 Accessibility, then select a display "
       "again.",
       1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const BundleRun run =
        run_bundle(scenario(R"({"choose": "27-inch Monitor"}, {"choose": "Open Accessibility Settings…"}, )" +
                                row.granted + R"(, {"open_menu": true}, )" + kQuit,
                            row.desktop));
    expect_quit_cleanly(run);
    const std::vector<json> untrusted_tail{separator(),
                                           built_in(),
                                           monitor_item(),
                                           separator(),
                                           action("Open Accessibility Settings\u2026", "openAccessibility:"),
                                           login_item(),
                                           quit_item()};
    std::vector<json> first{off(), line(row.line)};
    first.insert(first.end(), untrusted_tail.begin(), untrusted_tail.end());
    std::vector<json> second{off(), line(row.message), line(row.line)};
    second.insert(second.end(), untrusted_tail.begin(), untrusted_tail.end());
    expect_menus(run, {
                          menu(first),
                          menu(second),
                          // Granted now: the hint is gone and so are the Accessibility items.
                          idle_menu(),
                          idle_menu(),
                      });
    EXPECT_EQ(run.events("accessibility_prompt").size(), 1u);
    EXPECT_EQ(run.events("post_events_prompt").size(), row.post_prompts);
    const auto opened = run.events("open_url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["url"], "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
    EXPECT_TRUE(run.events("tap").empty());
    EXPECT_TRUE(run.events("pointer").empty());
  }
}

TEST(MenuBar, RefusedPostingItPinsADockThatNeedsNoMoveAndRefusesAMove) {
  // As the command line's lock holds a Dock that is already on its display, the menu pins
  // one; a pin that would have to move the Dock is refused with the permission it lacks, and
  // the pin in force keeps holding.
  const BundleRun run = run_bundle(
      // A pointer movement goes through the pin's tap only once the hold serves it.
      scenario(R"({"choose": "Built-in Retina Display"}, {"wait_for": {"taps": 1}}, {"pointer": [700, 500]},
                  {"choose": "27-inch Monitor"},
                  {"open_menu": true}, )" +
                   kQuit,
               R"("post_events": false)"));
  expect_quit_cleanly(run);
  const json posting = line("Allow posting pointer events to move the Dock.");
  const json settings = action("Open Accessibility Settings\u2026", "openAccessibility:");
  const json pinned_menu =
      menu({pinned("Built-in Retina Display"), posting, separator(), display("Built-in Retina Display", 1, true, true),
            monitor_item(), separator(), settings, unpin_item(), login_item(), quit_item()});
  const auto menus = run.menus();
  ASSERT_EQ(menus.size(), 4u);
  EXPECT_EQ(menus[1], pinned_menu);
  EXPECT_EQ(menus[2], menu({pinned("Built-in Retina Display"),
                            line("Allow Gorvath Kelvo to post pointer events in Privacy & Security \u2192 "
                                 "Accessibility, then select a display again."),
                            posting, separator(), display("Built-in Retina Display", 1, true, true), monitor_item(),
                            separator(), settings, unpin_item(), login_item(), quit_item()}));
  // Nothing was posted or warped: the one pointer event is the user's.
  const auto moves = run.events("pointer");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0]["by"], "user");
  EXPECT_EQ(run.tap_states(), (std::vector<std::string>{"enabled", "disabled", "removed"}));  // removed by Quit
}

TEST(MenuBar, AWorkerThatFailsLeavesItsMessage) {
  // The move succeeds; the hold cannot make its event tap. The menu is opened a few times
  // while the worker ends; every opening shows it moving until it is seen to have failed.
  const BundleRun run = run_bundle(scenario(R"({"choose": "27-inch Monitor"}, {"wait_for": {"dock": 2}},
      {"open_menu": true}, {"delay_ms": 300, "open_menu": true}, {"delay_ms": 300, "open_menu": true},
      {"delay_ms": 600, "open_menu": true}, )" + kQuit,
                                            R"("faults": {"event_tap": true})"));
  expect_quit_cleanly(run);
  const auto menus = run.menus();
  ASSERT_EQ(menus.size(), 6u);
  const json failed = menu({off(), line("permission to filter pointer events required. Select a display to try again."),
                            separator(), built_in(), monitor_item(), separator(), login_item(), quit_item()});
  const json still_moving = menu({moving("27-inch Monitor"), separator(), built_in(), monitor_item(), separator(),
                                  unpin_item(), login_item(), quit_item()});
  bool seen_failure = false;
  for (std::size_t i = 1; i < menus.size(); ++i) {
    SCOPED_TRACE("menu " + std::to_string(i));
    if (seen_failure) {
      EXPECT_EQ(menus[i], failed);
    } else if (menus[i] != still_moving) {
      EXPECT_EQ(menus[i], failed);
      seen_failure = true;
    }
  }
  EXPECT_TRUE(seen_failure);
}

TEST(MenuBar, TheStatusItemShowsTheHorseOrTheName) {
  struct Row {
    const char* name;
    std::string faults;
    json buttons;
    bool labelled;
  };
  const Row rows[] = {
      {"the horse", "", json::parse(R"([{"png": 0, "title": null}])"), true},
      {"an image that cannot be made", R"("faults": {"image": 9})",
       json::parse(R"([{"png": null, "title": "Gorvath Kelvo"}])"), true},
      {"no button", R"("faults": {"status_button": true})", json::parse("[]"), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const BundleRun run = run_bundle(scenario(R"({"open_menu": true}, )" + kQuit, row.faults));
    expect_quit_cleanly(run);
    std::vector<json> buttons;
    for (auto b : run.events("button")) buttons.push_back(json::object({{"png", b["png"]}, {"title", b["title"]}}));
    EXPECT_EQ(json::list(buttons), row.buttons);
    const auto labels = run.events("status_item");
    if (row.labelled) {
      ASSERT_FALSE(labels.empty());
      EXPECT_EQ(labels.back()["tooltip"], "Gorvath Kelvo");
      EXPECT_EQ(labels.back()["label"], "Gorvath Kelvo");
    } else {
      EXPECT_TRUE(labels.empty());
    }
    // The menu is attached either way.
    EXPECT_EQ(run.menus().size(), 2u);
  }
}

TEST(MenuBar, SleepPutsARunningHorseToRest) {
  // By the time the Mac sleeps the horse runs at the load it has sampled; the menu opened
  // right after shows where the button stands then.
  const BundleRun run = run_bundle(with(scenario(R"({"delay_ms": 2500, "sleep": true}, {"open_menu": true}, )" + kQuit),
                                        R"("cpu": 0)", R"("cpu": 60)"));
  expect_quit_cleanly(run);
  const long opened = run.index_of("menu");
  ASSERT_GE(opened, 0);
  std::vector<json> before;
  for (long i = 0; i < opened; ++i) {
    if (run.log[i]["event"] == json("button")) before.push_back(run.log[i]["png"]);
  }
  ASSERT_GE(before.size(), 3u) << "the horse never ran";
  EXPECT_NE(before[before.size() - 2], json::parse("0")) << "the horse stood before the sleep";
  EXPECT_EQ(before.back(), json::parse("0")) << "the horse kept running through the sleep";
}

TEST(MenuBar, TheHorseRunsWhileTheMenuIsHeldOpen) {
  // AppKit tracks an open menu in the event-tracking mode: a timer of the default mode alone
  // would stand still until the menu closed; the horse's runs in the common modes.
  const BundleRun run = run_bundle(
      with(scenario(R"({"delay_ms": 1500, "open_menu": {"for_ms": 1500}}, )" + kQuit), R"("cpu": 0)", R"("cpu": 100)"));
  expect_quit_cleanly(run);
  const long opened = run.nth_index("menu", 0);
  const long quit_menu = run.nth_index("menu", 1);
  ASSERT_GE(opened, 0);
  ASSERT_GT(quit_menu, opened);
  long frames = 0;
  for (long i = opened + 1; i < quit_menu; ++i) frames += run.log[i]["event"] == json("button") ? 1 : 0;
  // 20 frames a second at full load; a handful is proof enough that it ran.
  EXPECT_GE(frames, 5) << "the horse stood still while the menu was held open";
}

TEST(MenuBar, TheBundleIsAnAgentApplication) {
  const std::string plist = testing::read_file(std::string(GK_BUNDLE) + "/Contents/Info.plist");
  for (const char* entry :
       {"<key>LSUIElement</key>\n\t<true/>", "<key>CFBundleExecutable</key>\n\t<string>gorvath-kelvo</string>",
        "<key>CFBundleShortVersionString</key>\n\t<string>0.0.2</string>",
        "<key>CFBundleName</key>\n\t<string>Gorvath Kelvo</string>", "<key>CFBundleIdentifier</key>"}) {
    EXPECT_NE(plist.find(entry), std::string::npos) << entry;
  }
}

TEST(MenuBar, TheFaceFollowsThePathTheProgramWasStartedBy) {
  namespace fs = std::filesystem;
  const fs::path root = testing::scratch_path("faces");
  struct Row {
    const char* name;
    fs::path path;
    bool link;  ///< a symbolic link to the bundle's executable rather than a copy
    bool menu_bar;
  };
  const Row rows[] = {
      {"in a bundle", root / "Tool.app/Contents/MacOS/tool", false, true},
      {"named like a bundle itself", root / "bin/tool.app", false, true},
      {"copied out of the bundle", root / "bin/tool", false, false},
      {"a link into the bundle", root / "links/tool", true, false},
      {"in a bundle spelt in capitals", root / "Tool.APP/Contents/MacOS/tool", false, false},
  };
  const std::string desktop =
      testing::write_file(testing::scratch_path("scenario.json"), scenario(R"({"choose": "Quit Gorvath Kelvo"})"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::create_directories(row.path.parent_path());
    if (row.link) {
      fs::create_symlink(GK_BUNDLE_PROGRAM, row.path);
    } else {
      fs::copy_file(GK_BUNDLE_PROGRAM, row.path);
    }
    const std::string log = testing::scratch_path("log.jsonl");
    const Finished run =
        testing::run_program(row.path.string(), {},
                             {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", desktop}, {"GORVATH_KELVO_SIM_LOG", log}}});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string logged = testing::read_file(log);
    EXPECT_EQ(logged.find("\"event\":\"terminate\"") != std::string::npos, row.menu_bar) << logged;
    EXPECT_EQ(run.out.starts_with("Dock edge: Bottom"), !row.menu_bar) << run.out;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace gorvath_kelvo
