#include "text/unicode_escape.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace gorvath_kelvo::text {
namespace {

// The rule the table was generated from, asked of ICU directly.
bool icu_needs_escape(char32_t code_point) {
  constexpr std::uint32_t hidden = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK |
                                   U_GC_CN_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_ZS_MASK |
                                   U_GC_MN_MASK | U_GC_MC_MASK | U_GC_ME_MASK;
  if (code_point == U' ') return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(code_point)) & hidden) != 0;
}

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
