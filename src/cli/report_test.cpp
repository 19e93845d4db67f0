/*
 * Tests the report in two ways. Called off the main thread, it must fail with the main-thread
 * message before printing. `display_line` must render every field, including extreme ids and
 * numbers.
 */
#include "cli/report.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/sim.h"

namespace gorvath_kelvo::cli {
namespace {

TEST(Report, RequiresTheMainThreadBeforePrintingAnything) {
  gorvath_kelvo::testing::install_default_world();
  Result<dock::Desktop> facts;
  // Calling `report` on a new thread, joined at once, makes `read_desktop` run off the main
  // thread.
  std::thread([&] { facts = report(); }).join();
  EXPECT_EQ(facts.error(), "main thread required");
}

TEST(Report, DisplayLineRendersEveryField) {
  // 5e-324 has 323 zeros after the point before its digit.
  const std::string kSmallest = "0." + std::string(323, '0') + "5";
  struct Row {
    layout::Screen screen;
    bool builtin;
    std::optional<double> scale;
    bool mirrored;
    bool shared;
    std::string line;
  };
  // The second row uses the largest 32-bit id and shows several number formats. -0.0 keeps its
  // sign as "-0", 1e21 is written out in full digits, and the smallest positive double is written
  // in full decimal rather than exponent form.
  const Row rows[] = {
      {{1, {0, 0, 1512, 982}},
       true,
       2.0,
       false,
       false,
       "display 1: built-in 1512x982 at (0, 0), scale 2, mirrored false, edge midpoint exposed\n"},
      {{4294967295u, {-0.0, 0.1, 1e21, 5e-324}},
       false,
       std::nullopt,
       true,
       true,
       "display 4294967295: external 1000000000000000000000x" + kSmallest +
           " at (-0, 0.1), scale unknown, mirrored true, edge midpoint shared\n"},
      {{2, {1512, 0, 1920, 1080}},
       false,
       1.5,
       false,
       false,
       "display 2: external 1920x1080 at (1512, 0), scale 1.5, mirrored false, edge midpoint exposed\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(display_line(row.screen, row.builtin, row.scale, row.mirrored, row.shared), row.line);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::cli
