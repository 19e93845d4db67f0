// The built program's status report, run on scenario files.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/process.h"

namespace gorvath_kelvo {
namespace {

using testing::Finished;
using testing::one_clean_line;
using testing::run_program;

// Writes the scenario text to a scratch file named scenario.json and runs the report program with
// only GORVATH_KELVO_SIM_DESKTOP set to that path, passing `arguments` through unchanged.
Finished run_on(const std::string& scenario, const std::vector<std::string>& arguments = {}) {
  std::string path = testing::write_file(testing::scratch_path("scenario.json"), scenario);
  return run_program(GK_PROGRAM, arguments, {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", path}}});
}

// The exact standard output expected when no scenario is given: a header line, one line per
// display in the order listed, and the Observed Dock line last, each ending in a newline.
const char* const kDefaultReport =
    "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
    "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
    "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
    "Observed Dock: display 1\n";

// With no environment and no arguments, the program must report this desktop exactly, write
// nothing to standard error and exit 0.
TEST(Report, DefaultDesktop) {
  auto run = run_program(GK_PROGRAM, {});
  EXPECT_EQ(run.out, kDefaultReport);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// Each row is a whole scenario and the whole standard output it must give. The rows fix the order
// of the lines: the header, then "Posting pointer events" only when Accessibility is granted but
// posting is refused, then the displays, then every "Baseline unavailable" reason (mirrored before
// separate Spaces), then the Observed Dock.
TEST(Report, LineByLine) {
  struct Row {
    const char* name;
    std::string scenario;
    std::string out;
  };
  // The mode's second number over the width gives the scale: 3024 / 1512 = 2, reported as "scale
  // 2". A mode of [0, 3024] or null is reported as "scale unknown", and a display with no mode as
  // scale 1.
  const std::string a = R"({"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024]})";
  // Display 2 starts at x = 1512, where display 1 ends. With the Dock on the right, display 1's
  // right edge meets display 2, and the rows expect "edge midpoint shared" for display 1 only.
  const std::string b = R"({"id": 2, "bounds": [1512, 0, 1920, 1080]})";
  const Row rows[] = {
      {"one display", "{\"displays\": [" + a + "]}",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
       "Baseline unavailable: two independent displays required\n"
       "Observed Dock: display 1\n"},
      {"two mirrored displays",
       R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "mirror": "m"}, {"id": 9, "bounds": [0, 0, 1512, 982], "mirror": "m"}]})",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
       "display 1: external 1512x982 at (0, 0), scale 1, mirrored true, edge midpoint exposed\n"
       "display 9: external 1512x982 at (0, 0), scale 1, mirrored true, edge midpoint exposed\n"
       "Baseline unavailable: mirrored displays\n"
       "Observed Dock: unknown (Dock list outside independent display bounds)\n"},
      {"separate Spaces off, Dock on the right",
       "{\"displays\": [" + a + ", " + b +
           R"(], "separate_spaces": false, "dock": {"orientation": "right", "display": 2}})",
       "Dock edge: Right; separate Spaces: false; Accessibility: true\n"
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint shared\n"
       "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
       "Baseline unavailable: separate Spaces disabled\n"
       "Observed Dock: display 2\n"},
      {"every condition unmet at once",
       R"({"displays": [{"id": 3, "bounds": [0, 0, 100, 100], "mirror": "m"}, {"id": 4, "bounds": [0, 0, 100, 100], "mirror": "m"}],
           "separate_spaces": false})",
       "Dock edge: Bottom; separate Spaces: false; Accessibility: true\n"
       "display 3: external 100x100 at (0, 0), scale 1, mirrored true, edge midpoint exposed\n"
       "display 4: external 100x100 at (0, 0), scale 1, mirrored true, edge midpoint exposed\n"
       "Baseline unavailable: mirrored displays\n"
       "Baseline unavailable: separate Spaces disabled\n"
       "Observed Dock: unknown (Dock list outside independent display bounds)\n"},
      {"no displays", R"({"displays": []})",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
       "Baseline unavailable: two independent displays required\n"
       "Observed Dock: unknown (Dock list frame unavailable)\n"},
      {"unknown scale, fractional and negative bounds, Dock on the left",
       R"({"displays": [{"id": 4294967295, "bounds": [-960.5, -0.25, 960.5, 540.125], "mode": null},
                        {"id": 0, "bounds": [0, 0, 1512, 982], "mode": [0, 3024]}],
           "dock": {"orientation": "left", "display": 0}})",
       "Dock edge: Left; separate Spaces: true; Accessibility: true\n"
       "display 4294967295: external 960.5x540.125 at (-960.5, -0.25), scale unknown, mirrored false, edge midpoint exposed\n"
       "display 0: external 1512x982 at (0, 0), scale unknown, mirrored false, edge midpoint shared\n"
       "Observed Dock: display 0\n"},
      {"Accessibility not granted", "{\"displays\": [" + a + ", " + b + R"(], "accessibility": false})",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: false\n"
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
       "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
       "Observed Dock: unknown (Accessibility permission required for the launching app)\n"},
      // Trusted, and still refused posting events: the one case with a line of its own.
      {"Accessibility granted, posting events refused",
       "{\"displays\": [" + a + ", " + b + R"(], "post_events": false})",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
       "Posting pointer events: false\n"
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
       "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
       "Observed Dock: display 1\n"},
      {"neither, the two answers agreeing",
       "{\"displays\": [" + a + ", " + b + R"(], "accessibility": false, "post_events": false})",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: false\n"
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
       "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
       "Observed Dock: unknown (Accessibility permission required for the launching app)\n"},
      {"Dock not running", "{\"displays\": [" + a + ", " + b + R"(], "dock": {"running": false}})",
       "Dock edge: Bottom; separate Spaces: true; Accessibility: true\n"
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"
       "display 2: external 1920x1080 at (1512, 0), scale 1, mirrored false, edge midpoint exposed\n"
       "Observed Dock: unknown (element not found)\n"},
  };
  // Every row must give its report in full with status 0, even when the baseline or the Dock
  // cannot be found. SCOPED_TRACE puts the row's name on any failure.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = run_on(row.scenario);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

// A fault in the display query or a bad Dock orientation stops the run before any report line:
// nothing on standard output, one quoted Error line, status 1.
TEST(Report, FailuresBeforeTheFirstLine) {
  struct Row {
    const char* name;
    std::string scenario;
    std::string err;
  };
  const Row rows[] = {
      {"display query", R"({"faults": {"display_list": 1001}})", "Error: \"display query failed: 1001\"\n"},
      {"negative display query code", R"({"faults": {"display_list": -5}})", "Error: \"display query failed: -5\"\n"},
      {"unknown orientation", R"({"dock": {"orientation": "top"}})", "Error: \"unknown Dock orientation: top\"\n"},
      {"orientation not a text", R"({"dock": {"orientation": true}})",
       "Error: \"invalid Dock orientation preference\"\n"},
      {"orientation text is escaped",
       R"({"dock": {"orientation": "a\"b\\c\nd\te\r\u0000 e\u0301 \u200b\u2028 \u00e9\u2192\u2026\u65e5\u0007"}})",
       "Error: \"unknown Dock orientation: a\\\"b\\\\c\\nd\\te\\r\\0 e\\u{301} \\u{200b}\\u{2028} \u00e9\u2192\u2026\u65e5\\u{7}\"\n"},
      {"combining mark first", R"({"dock": {"orientation": "\u0301x"}})",
       "Error: \"unknown Dock orientation: \\u{301}x\"\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = run_on(row.scenario);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(run.status, 1);
  }
}

// When standard output cannot be written, the run exits 1 with one Error line naming the OS error
// and its number. The log must hold only JSON object lines and no report text.
TEST(Report, AnUnwritableStandardOutputEndsWithTheErrorLine) {
  using testing::StandardOutput;
  struct Row {
    const char* name;
    StandardOutput output;
    std::string reason;
  };
  const Row rows[] = {
      {"a closed pipe", StandardOutput::ClosedPipe, "Broken pipe (os error 32)"},
      // The log must not take descriptor 1 and catch the report.
      {"no descriptor 1", StandardOutput::Closed, "Bad file descriptor (os error 9)"},
      {"a full device", StandardOutput::Full, "No space left on device (os error 28)"},
      // A file past the file size limit (ulimit -f): the write fails, SIGXFSZ ends nothing.
      {"a file at its size limit", StandardOutput::File, "File too large (os error 27)"},
  };
  // Eight displays: a report longer than the one block the limited file may hold.
  std::string eight = R"({"displays": [)";
  // The displays are 1000 wide and side by side: display 3 starts at x = (3 - 1) * 1000 = 2000,
  // and display 8 ends at 8000.
  for (int id = 1; id <= 8; ++id) {
    eight += (id > 1 ? ", " : "") + std::string(R"({"id": )") + std::to_string(id) + R"(, "bounds": [)" +
             std::to_string((id - 1) * 1000) + ", 0, 1000, 800]}";
  }
  eight += "]}";
  const std::string desktop = testing::write_file(testing::scratch_path("eight.json"), eight);
  // Rows needing a full device are skipped where none exists. The other rows still run, and the
  // test is reported as skipped only after all of them.
  bool full_device_left_out = false;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.output == StandardOutput::Full && !testing::has_full_device()) {
      full_device_left_out = true;
      continue;
    }
    const std::string log = testing::scratch_path("log.jsonl");
    // Only the File row applies the one-block file size limit, so that writing the eight-display
    // report fails with File too large.
    const bool limited = row.output == StandardOutput::File;
    auto run = run_program(GK_PROGRAM, {},
                           {.environment = {{"GORVATH_KELVO_SIM_LOG", log}, {"GORVATH_KELVO_SIM_DESKTOP", desktop}},
                            .standard_output = row.output,
                            .output_file = testing::scratch_path("report.txt"),
                            .one_block_files = limited});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: \"cannot write to standard output: " + row.reason + "\"\n");
    // The log is read after the run; no "Dock edge" means the report never reached the log file.
    const std::string lines = testing::read_file(log);
    EXPECT_EQ(lines.find("Dock edge"), std::string::npos) << lines;
    // Steps from line to line. When the log ends in a newline, start becomes lines.size() and the
    // loop stops without checking an empty line. When it does not, end is npos and substr takes
    // the rest.
    for (std::size_t start = 0; start < lines.size();) {
      const auto end = lines.find('\n', start);
      EXPECT_TRUE(lines.substr(start, 2) == "{\"") << lines.substr(start, end - start);
      start = end == std::string::npos ? lines.size() : end + 1;
    }
  }
  if (full_device_left_out) GTEST_SKIP() << testing::kNoFullDevice;
}

// A scenario that cannot be used ends the run with status 2, nothing on standard output, and one
// line beginning gorvath-kelvo: scenario "<path>": <problem>. The command move 2 is given too, and
// the run still ends on the scenario.
TEST(Scenario, ABadScenarioEndsAtOnceWithStatusTwoAndOneCleanLine) {
  const std::string directory = testing::scratch_path("a-directory");
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  const std::string fifo = testing::scratch_path("a-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Larger than the limit without writing it: a file with a hole.
  const std::string huge = testing::write_file(testing::scratch_path("huge.json"), "{}");
  // (16 << 20) + 1 = 16,777,217 bytes, one past 16 MiB. truncate extends the file with a hole, so
  // nothing is written.
  ASSERT_EQ(::truncate(huge.c_str(), (16 << 20) + 1), 0);
  const auto file = [](const std::string& text) {
    return testing::write_file(testing::scratch_path("bad.json"), text);
  };
  struct Row {
    const char* name;
    std::string path;
    std::string problem;  ///< how the message goes on after the path
  };
  // Only a prefix of each message is checked, because the parser's message goes on past it. 2^63 =
  // 9223372036854775808 is one more than the largest 64-bit signed integer, so the mode field is
  // refused. With the stray byte 0xff, the key is invalid JSON (column 7) instead of an unknown
  // field.
  const Row rows[] = {
      {"not JSON", file("{"), "not valid JSON: \"parse error at line 1, column 2"},
      {"a number beyond a double", file(R"({"pointer": [1e400, 0]})"), "not valid JSON: \"number overflow"},
      {"a negative one", file(R"({"pointer": [-1e400, 0]})"), "not valid JSON: \"number overflow"},
      {"a whole number written as a float at 2^63",
       file(R"({"displays": [{"id": 1, "bounds": [0, 0, 9, 9], "mode": [9223372036854775808.0, 3024]}]})"),
       "displays[0].mode must be from 0 to 9223372036854775807"},
      {"unknown field", file(R"({"displayz": []})"), "the scenario: unknown field \"displayz\""},
      {"an unknown field with a line break and a stray byte", file("{\"a\\nb\xff\": 1}"),
       "not valid JSON: \"parse error at line 1, column 7"},
      {"an unknown field with a line break", file(R"({"a\nb": 1})"), "the scenario: unknown field \"a\\nb\""},
      {"an unknown step", file(R"({"script": [{"ju\u0007mp": true}]})"), "script[0]: unknown step \"ju\\u{7}mp\""},
      {"an unknown AXError", file(R"({"dock": {"ax": {"error": "kAX\r\n"}}})"),
       "dock.ax.error: unknown AXError name \"kAX\\r\\n\""},
      {"wrong type", file(R"({"separate_spaces": "yes"})"), "separate_spaces must be true or false"},
      {"a directory", directory, "is a directory"},
      {"a device", "/dev/zero", "not a regular file"},
      {"a FIFO", fifo, "not a regular file"},
      {"too large", huge, "larger than 16 MiB"},
      {"missing", "/nonexistent/s.json", "cannot be read: No such file or directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The 10-second timeout bounds each run, so a program that waited on the FIFO for a writer
    // would fail the row instead of hanging the test.
    auto run =
        run_program(GK_PROGRAM, {"move", "2"},
                    {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", row.path}}, .timeout = std::chrono::seconds(10)});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The path in the message is exactly row.path as given, quoted.
    const std::string prefix = "gorvath-kelvo: scenario \"" + row.path + "\": " + row.problem;
    EXPECT_TRUE(run.err.starts_with(prefix)) << run.err;
    EXPECT_TRUE(one_clean_line(run.err)) << run.err;
  }
  // The path itself is quoted too.
  const std::string odd = testing::scratch_path("odd\nname\x01.json");
  auto run = run_program(GK_PROGRAM, {}, {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", odd}}});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("odd\\nname\\u{1}.json\": cannot be read"), std::string::npos) << run.err;
  EXPECT_TRUE(one_clean_line(run.err)) << run.err;
  ::rmdir(directory.c_str());
  ::unlink(fifo.c_str());
  ::unlink(huge.c_str());
}

// A log written before the run holds "stale". After a run with Accessibility refused, which still
// exits 0, no trace of it may remain: the log is created fresh or truncated, never appended to.
TEST(Scenario, TheLogIsCreatedAndTruncated) {
  std::string log = testing::write_file(testing::scratch_path("log.jsonl"), "stale\n");
  std::string scenario = testing::write_file(testing::scratch_path("s.json"), R"({"accessibility": false})");
  auto run = run_program(GK_PROGRAM, {},
                         {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", scenario}, {"GORVATH_KELVO_SIM_LOG", log}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testing::read_file(log).find("stale"), std::string::npos);
}

}  // namespace
}  // namespace gorvath_kelvo
