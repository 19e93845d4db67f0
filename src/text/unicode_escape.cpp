#include "text/unicode_escape.h"

#include <array>
#include <cstdint>

namespace gorvath_kelvo::text {

namespace {

#include "text/unicode_escape_table.inc"

}  // namespace

bool needs_escape(char32_t code_point) {
  if (code_point >= kEscapeTableEnd) return true;
  const auto& block = kEscapeBlocks[kEscapeBlockIndex[code_point >> 8]];
  return ((block[(code_point >> 6) & 3] >> (code_point & 63)) & 1) != 0;
}

}  // namespace gorvath_kelvo::text
