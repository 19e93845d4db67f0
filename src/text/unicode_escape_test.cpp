#include "text/unicode_escape.h"

#include <gtest/gtest.h>
#include <unicode/uversion.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "escape_rule.h"

namespace gorvath_kelvo::text {
namespace {

TEST(NeedsEscape, AgreesWithIcuOnEveryCodePoint) {
  std::string first_mismatches;
  int mismatches = 0;
  for (char32_t c = 0; c <= 0x10ffff; ++c) {
    const bool expected = icu_needs_escape(c);
    if (needs_escape(c) == expected) continue;
    if (++mismatches <= 10) {
      std::array<char, 48> line{};
      std::snprintf(line.data(), line.size(), "  U+%04X: ICU says %s\n", static_cast<unsigned>(c),
                    expected ? "escape" : "show");
      first_mismatches += line.data();
    }
  }
  std::array<char, U_MAX_VERSION_STRING_LENGTH> unicode{};
  UVersionInfo version{};
  u_getUnicodeVersion(version);
  u_versionToString(version, unicode.data());
  EXPECT_EQ(mismatches, 0) << "the first of them:\n"
                           << first_mismatches << "ICU here has Unicode " << unicode.data()
                           << "; if the table is older, regenerate it (tools/unicode/README.md)";

  // Past the last code point the lookup must not read beyond its table.
  EXPECT_TRUE(needs_escape(0x110000));
  EXPECT_TRUE(needs_escape(0xffffffff));
}

}  // namespace
}  // namespace gorvath_kelvo::text
