#include <gtest/gtest.h>

#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform::sim {
namespace {

TEST(Scenario, DefaultsFollowTheContract) {
  auto s = parse_scenario(R"({"displays": [{"id": 258, "bounds": [-100, 50, 200, 100]}]})");
  ASSERT_TRUE(s.has_value()) << s.error();
  const auto& d = s->displays.at(0);
  EXPECT_EQ(d.name, "Display 258");
  EXPECT_FALSE(d.builtin);
  EXPECT_FALSE(d.mirror.has_value());
  EXPECT_EQ(d.mode, (std::pair<std::uint64_t, std::uint64_t>{200, 200}));
  EXPECT_EQ(d.uuid, (Uuid{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
  EXPECT_TRUE(d.screen);
  EXPECT_EQ(s->pointer, (Point{0, 100}));  // the centre of the first display
  EXPECT_TRUE(s->separate_spaces);
  EXPECT_TRUE(s->accessibility);
  EXPECT_FALSE(s->cpu.has_value());
  EXPECT_EQ(s->dock.pid, 501);
  EXPECT_EQ(s->dock.pushes, 2);
  EXPECT_EQ(s->dock.delay_ms, 120);
  EXPECT_EQ(s->faults.tap_timeout_ms, 1000);
}

TEST(Scenario, MissingDisplaysAreTheDefaultDesktopsAndAnEmptyListIsNone) {
  const auto defaults = default_scenario().displays;
  struct Row {
    const char* json;
    std::size_t displays;
    Point pointer;
  };
  const Row rows[] = {
      {"{}", 2, {756, 491}},  // the default desktop's two displays, the pointer amid the first
      {R"({"accessibility": false})", 2, {756, 491}},
      {R"({"displays": []})", 0, {0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    auto s = parse_scenario(row.json);
    ASSERT_TRUE(s.has_value()) << s.error();
    ASSERT_EQ(s->displays.size(), row.displays);
    for (std::size_t i = 0; i < row.displays; ++i) {
      EXPECT_EQ(s->displays[i].id, defaults[i].id);
      EXPECT_EQ(s->displays[i].bounds, defaults[i].bounds);
      EXPECT_EQ(s->displays[i].name, defaults[i].name);
    }
    EXPECT_EQ(s->pointer, row.pointer);
  }
}

TEST(Scenario, AStepWithOnlyADelayIsAPause) {
  auto s = parse_scenario(
      R"({"script": [{"delay_ms": 250}, {}, {"open_menu": true, "delay_ms": 5}, {"open_menu": {"for_ms": 700}}]})");
  ASSERT_TRUE(s.has_value()) << s.error();
  ASSERT_EQ(s->script.size(), 4u);
  EXPECT_EQ(std::get<OpenMenuStep>(s->script[3].action).held, std::chrono::milliseconds(700));
  EXPECT_TRUE(std::holds_alternative<PauseStep>(s->script[0].action));
  EXPECT_EQ(s->script[0].delay_ms, 250);
  EXPECT_TRUE(std::holds_alternative<PauseStep>(s->script[1].action));
  EXPECT_TRUE(std::holds_alternative<OpenMenuStep>(s->script[2].action));
  // A delta or a timeout still needs the step it belongs to.
  EXPECT_FALSE(parse_scenario(R"({"script": [{"delay_ms": 5, "delta": [0, 1]}]})").has_value());
}

TEST(Scenario, AnyWidthHasADefaultModeOfScaleOne) {
  struct Row {
    const char* width;
    std::uint64_t points;
  };
  const Row rows[] = {
      {"1920", 1920},
      {"1920.75", 1920},
      {"0", 0},
      {"-5", 0},
      {"18446744073709549568", 18446744073709549568u},  // the largest double below 2^64
      {"18446744073709551616", UINT64_MAX},             // 2^64
      {"1e300", UINT64_MAX},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.width);
    auto s = parse_scenario(std::string(R"({"displays": [{"id": 1, "bounds": [0, 0, )") + row.width + ", 1e300]}]}");
    ASSERT_TRUE(s.has_value()) << s.error();
    EXPECT_EQ(s->displays[0].mode, (std::pair<std::uint64_t, std::uint64_t>{row.points, row.points}));
  }
}

TEST(Scenario, ReadsEveryKindOfField) {
  auto s = parse_scenario(R"({
    "displays": [{"id": 4294967295, "bounds": [0, 0, 10, 10], "uuid": "0123-4567-89ab-cdef-0123-4567-89AB-CDEF",
                  "mode": null, "mirror": "m", "screen": false}],
    "cpu": 37.5,
    "dock": {"orientation": 1, "running": false, "tiles": [100, 10], "ax": {"error": "kAXErrorAPIDisabled"}},
    "faults": {"warp_drift": [1.5, -2], "socketpair": 24, "image": 3},
    "script": [{"pointer": [1, 2], "delta": [0, 4], "delay_ms": 30}, {"wait_for": {"taps": 1}, "timeout_ms": 10},
               {"signal": "USR1"}, {"dock": "restart"}, {"orientation": null}, {"choose": "Quit Gorvath Kelvo"}]
  })");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->displays[0].id, 4294967295u);
  EXPECT_EQ(s->displays[0].uuid,
            (Uuid{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}));
  EXPECT_FALSE(s->displays[0].mode.has_value());
  EXPECT_EQ(s->cpu, 37.5);
  EXPECT_EQ(std::get<double>(s->dock.orientation), 1.0);
  EXPECT_EQ(s->dock.ax.error, -25211);
  EXPECT_EQ(s->faults.warp_drift, (Point{1.5, -2}));
  ASSERT_EQ(s->script.size(), 6u);
  EXPECT_EQ(s->script[0].delay_ms, 30);
  EXPECT_EQ(std::get<PointerStep>(s->script[0].action).delta, (Point{0, 4}));
  EXPECT_EQ(std::get<WaitForStep>(s->script[1].action).timeout_ms, 10);
  EXPECT_EQ(std::get<SignalStep>(s->script[2].action).signal_number, 10);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(std::get<OrientationStep>(s->script[4].action).value));
}

TEST(Scenario, RefusesWhatDoesNotFollowTheContract) {
  struct Row {
    const char* json;
    const char* message;
  };
  const Row rows[] = {
      {"", "not valid JSON: "},
      {"[]", "the scenario must be an object"},
      {R"({"display": []})", "the scenario: unknown field \"display\""},
      {R"({"displays": [{"bounds": [0, 0, 1, 1]}]})", "displays[0]: \"id\" is required"},
      {R"({"displays": [{"id": 1}]})", "displays[0]: \"bounds\" is required"},
      {R"({"displays": [{"id": -1, "bounds": [0, 0, 1, 1]}]})", "displays[0].id must be from 0 to 4294967295"},
      {R"({"displays": [{"id": 4294967296, "bounds": [0, 0, 1, 1]}]})", "displays[0].id must be from 0 to 4294967295"},
      {R"({"displays": [{"id": 1.5, "bounds": [0, 0, 1, 1]}]})", "displays[0].id must be a whole number"},
      {R"({"displays": [{"id": 1, "bounds": [0, 0, 1]}]})", "displays[0].bounds must be a list of 4 numbers"},
      {R"({"displays": [{"id": 1, "bounds": [0, 0, 1, 1], "uuid": "12"}]})",
       "displays[0].uuid must be 32 hexadecimal digits"},
      {R"({"pointer": "here"})", "pointer must be a list of 2 numbers"},
      {R"({"cpu": 101})", "cpu must be \"host\" or a number from 0 to 100"},
      {R"({"cpu": "guest"})", "cpu must be a number"},
      {R"({"dock": {"display": 3}})", "dock.display 3 is not one of the displays"},
      {R"({"dock": {"orientation": [1]}})", "dock.orientation must be a text, a number, true, false or null"},
      {R"({"dock": {"ax": {"error": "kAXErrorNope"}}})", "dock.ax.error: unknown AXError name \"kAXErrorNope\""},
      {R"({"faults": {"display_list": 0}})", "faults.display_list must be a nonzero CGError"},
      {R"({"faults": {"warp_drift": true}})", "faults.warp_drift must be a list of 2 numbers"},
      {R"({"script": {}})", "script must be a list"},
      {R"({"script": [{"jump": true}]})", "script[0]: unknown step \"jump\""},
      {R"({"script": [{"pointer": [1, 2], "choose": "x"}]})", "script[0] must hold exactly one action"},
      {R"({"script": [{"choose": "x", "delta": [1, 1]}]})", "script[0]: \"delta\" does not go with \"choose\""},
      {R"({"script": [{"signal": "KILL"}]})", "script[0].signal must be \"USR1\", \"INT\", \"TERM\" or \"HUP\""},
      {R"({"script": [{"wait_for": {}}]})",
       "script[0].wait_for must name one of \"dock\", \"taps\", \"pointer\" or \"status_item\""},
      {R"({"script": [{"wait_for": {"status_item": false}}]})", "script[0].wait_for.status_item must be true"},
      {R"({"script": [{"dock": "reboot"}]})", "script[0].dock must be \"restart\", \"quit\" or \"launch\""},
      {R"({"script": [{"open_menu": false}]})", "script[0].open_menu must be true or {\"for_ms\": N}"},
      {R"({"script": [{"open_menu": {}}]})", "script[0].open_menu must be true or {\"for_ms\": N}"},
      {R"({"script": [{"open_menu": {"for_ms": -1}}]})", "script[0].open_menu.for_ms must be from 0 to 600000"},
      {R"({"script": [{"open_menu": {"for_ms": 5, "then": 1}}]})", "script[0].open_menu: unknown field \"then\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.json);
    auto s = parse_scenario(row.json);
    ASSERT_FALSE(s.has_value());
    EXPECT_TRUE(s.error().starts_with(row.message)) << s.error();
    EXPECT_EQ(s.error().find('\n'), std::string::npos) << "the message must fit on one line";
  }
}

TEST(Scenario, AWholeNumberWrittenAsAFloatHasTheRangeOfItsIntegerForm) {
  // Every whole-number field, with X for its value. 2^63 written as a float must be refused
  // like the integer 2^63: as a double, the largest int64 rounds up to it.
  const char* const fields[] = {
      R"({"displays": [{"id": X, "bounds": [0, 0, 1, 1]}]})",
      R"({"displays": [{"id": 1, "bounds": [0, 0, 1, 1], "mode": [X, 1]}]})",
      R"({"displays": [{"id": 1, "bounds": [0, 0, 1, 1], "mode": [1, X]}]})",
      R"({"dock": {"display": X}})",
      R"({"dock": {"pid": X}})",
      R"({"dock": {"pushes": X}})",
      R"({"dock": {"delay_ms": X}})",
      R"({"dock": {"ax": {"error": X}}})",
      R"({"faults": {"display_list": X}})",
      R"({"faults": {"warp": X}})",
      R"({"faults": {"tap_timeout_ms": X}})",
      R"({"faults": {"socketpair": X}})",
      R"({"faults": {"thread": X}})",
      R"({"faults": {"signal": X}})",
      R"({"faults": {"image": X}})",
      R"({"script": [{"delay_ms": X}]})",
      R"({"script": [{"wait_for": {"dock": X}}]})",
      R"({"script": [{"wait_for": {"taps": X}}]})",
      R"({"script": [{"wait_for": {"taps": 1}, "timeout_ms": X}]})",
  };
  struct Value {
    const char* as_float;
    const char* as_integer;
  };
  const Value values[] = {
      {"9223372036854775808.0", "9223372036854775808"},
      {"-9223372036854775808.0", "-9223372036854775808"},
      {"1e19", "10000000000000000000"},
      {"-1e19", "-9223372036854775808"},
      {"18446744073709551616.0", "18446744073709551615"},
  };
  const auto with = [](std::string text, const char* value) { return text.replace(text.find('X'), 1, value); };
  for (const char* field : fields) {
    for (const Value& value : values) {
      SCOPED_TRACE(with(field, value.as_float));
      const auto as_float = parse_scenario(with(field, value.as_float));
      const auto as_integer = parse_scenario(with(field, value.as_integer));
      ASSERT_FALSE(as_integer.has_value());
      ASSERT_FALSE(as_float.has_value());
      EXPECT_EQ(as_float.error(), as_integer.error());
      EXPECT_NE(as_float.error().find(" must be from "), std::string::npos) << as_float.error();
    }
  }
  // The largest whole doubles within range still read exactly.
  const auto largest = parse_scenario(R"({"displays": [{"id": 1, "bounds": [0, 0, 1, 1],
                                          "mode": [9223372036854774784.0, 9223372036854775807]}]})");
  ASSERT_TRUE(largest.has_value()) << largest.error();
  EXPECT_EQ(largest->displays[0].mode,
            (std::pair<std::uint64_t, std::uint64_t>{9223372036854774784u, 9223372036854775807u}));
}

TEST(Scenario, APointerDeltaMustFitAnEventsIntegerField) {
  struct Row {
    const char* delta;
    bool accepted;
  };
  const Row rows[] = {
      {"[9223372036854774784.0, 0]", true},  // the largest double below 2^63
      {"[0, -9223372036854775808]", true},
      {"[9223372036854775808.0, 0]", false},
      {"[0, -1e19]", false},
      {"[1e300, 0]", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.delta);
    for (const char* kind : {"pointer", "drag"}) {
      const auto s =
          parse_scenario(std::string(R"({"script": [{")") + kind + R"(": [1, 1], "delta": )" + row.delta + "}]}");
      ASSERT_EQ(s.has_value(), row.accepted);
      if (!s) {
        EXPECT_EQ(s.error(), "script[0].delta must be from -2^63 to less than 2^63");
      }
    }
  }
}

}  // namespace
}  // namespace gorvath_kelvo::platform::sim
