/*
 * Tests the command line's argument handling with two tables. The first checks which texts parse
 * as a display id and to what value. The second checks the order in which `run_arguments` refuses:
 * usage, then baseline, then id, then display. Every row in the second table either has no
 * arguments or is refused before any signal handler is installed or the pointer is moved. Each row
 * runs under a trace of its input, so a failing row names itself.
 */
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <memory>

namespace gorvath_kelvo::cli {
namespace {

TEST(ParseDisplayId, TakesAnOptionalPlusAndDecimalDigitsUpTo32Bits) {
  struct Row {
    const char* text;
    std::optional<layout::DisplayId> expected;
  };
  // "4294967296" is one past the largest value and fails. "18446744073709551617" is 2^64+1; the
  // parser returns none as soon as the value passes 32 bits, at its eleventh digit, so it never
  // accumulates far enough to wrap around its 64-bit value.
  const Row rows[] = {
      {"2", 2u},
      {"+2", 2u},
      {"002", 2u},
      {"0", 0u},
      {"4294967295", 4294967295u},
      {"+0000000000004294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++2", std::nullopt},
      {"-2", std::nullopt},
      {"-0", std::nullopt},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"2x", std::nullopt},
      {"0x2", std::nullopt},
      {"２", std::nullopt},  // a full-width digit is not an ASCII digit
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_display_id(row.text), row.expected);
  }
}

// The checks that come before anything is installed or moved, in their order.
TEST(RunArguments, ChecksUsageThenBaselineThenIdThenDisplay) {
  // Keeps the first `displays` of two fixed screens, so resize(1) leaves only display 1. It gives
  // one mirrored flag per remaining screen and sets the first when `any_mirrored` is true.
  const auto facts = [](std::size_t displays, bool separate_spaces, bool any_mirrored) {
    auto out = std::make_unique<dock::Desktop>();
    out->screens = {{1, {0, 0, 1512, 982}}, {2, {1512, 0, 1920, 1080}}};
    out->screens.resize(displays);
    out->mirrored.assign(displays, false);
    if (any_mirrored) out->mirrored.front() = true;
    out->separate_spaces = separate_spaces;
    return out;
  };
  const auto two = facts(2, true, false);
  const auto spaces_off = facts(2, false, false);
  const auto mirrored = facts(2, true, true);
  const auto one = facts(1, true, false);
  const std::string usage = "usage: gorvath-kelvo [move|lock DISPLAY_ID]";
  const std::string baseline = "move requires separate Spaces and independent displays";
  struct Row {
    const dock::Desktop* facts;
    std::vector<std::string> arguments;
    Status expected;
  };
  // ("Move", "x") shows usage is compared byte for byte and checked before the baseline. ("move",
  // "x") on spaces_off shows the baseline is checked before the id. A single display fails the
  // baseline even though id 1 exists. ("move", "3") passes the id check, but no screen has id 3.
  const Row rows[] = {
      {two.get(), {}, {}},
      {spaces_off.get(), {}, {}},
      {two.get(), {"move"}, fail(usage)},
      {two.get(), {"move", "2", "3"}, fail(usage)},
      {spaces_off.get(), {"Move", "x"}, fail(usage)},
      {spaces_off.get(), {"move", "x"}, fail(baseline)},
      {mirrored.get(), {"lock", "2"}, fail(baseline)},
      {one.get(), {"move", "1"}, fail(baseline)},
      {two.get(), {"lock", "x"}, fail("invalid display ID")},
      {two.get(), {"move", "3"}, fail("display not connected")},
  };
  for (const auto& row : rows) {
    std::string trace;
    // Brackets around each argument make empty arguments and surrounding spaces visible in the
    // trace.
    for (const auto& a : row.arguments) trace += "[" + a + "]";
    SCOPED_TRACE(trace);
    EXPECT_EQ(run_arguments(*row.facts, row.arguments), row.expected);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::cli
