/*
 * Tests orientation against preference values written as JSON, ranging from absent and null
 * through the three known edges to near misses and non-strings.
 */
#include "dock/orientation.h"

#include <gtest/gtest.h>

#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::dock {
namespace {

using gorvath_kelvo::testing::install_world;

TEST(Orientation, ReadsTheDockPreference) {
  struct Row {
    const char* value;  // JSON of the preference; nullptr: absent
    Result<layout::Edge> expected;
  };
  // JSON null counts as absent and gives Bottom. Wrong case, a leading space, an empty string and
  // non-ASCII text all fail as unknown and are echoed verbatim. Numbers and booleans fail as
  // invalid.
  const Row rows[] = {
      {nullptr, layout::Edge::Bottom},
      {"null", layout::Edge::Bottom},
      {R"("left")", layout::Edge::Left},
      {R"("bottom")", layout::Edge::Bottom},
      {R"("right")", layout::Edge::Right},
      {R"("Right")", fail("unknown Dock orientation: Right")},
      {R"("top")", fail("unknown Dock orientation: top")},
      {R"("")", fail("unknown Dock orientation: ")},
      {R"(" left")", fail("unknown Dock orientation:  left")},
      {R"("l\u00e9ft\n")", fail("unknown Dock orientation: l\u00e9ft\n")},
      {"3", fail("invalid Dock orientation preference")},
      {"true", fail("invalid Dock orientation preference")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value ? row.value : "absent");
    // An absent preference leaves the dock object empty instead of writing a null.
    std::string dock = row.value ? std::string(R"({"orientation": )") + row.value + "}" : "{}";
    install_world(R"({"displays": [{"id": 1, "bounds": [0, 0, 100, 100]}], "dock": )" + dock + "}");
    EXPECT_EQ(orientation(), row.expected);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::dock
