#pragma once

// The rule the quoted error form's escape table records, asked of ICU: controls, invisible
// format characters, surrogates, private use, unassigned code points, line and paragraph
// separators, spaces other than U+0020 and combining marks are escaped. The table's generator
// writes it down; the program's test compares the table with it for every code point.

#include <unicode/uchar.h>

#include <cstdint>

inline bool icu_needs_escape(char32_t code_point) {
  constexpr std::uint32_t hidden = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK | U_GC_CN_MASK |
                                   U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_ZS_MASK | U_GC_MN_MASK | U_GC_MC_MASK |
                                   U_GC_ME_MASK;
  if (code_point == U' ') return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(code_point)) & hidden) != 0;
}
