#pragma once

// Which code points the quoted form escapes (generated from the Unicode data).

namespace gorvath_kelvo::text {

/// Whether the quoted form writes a code point as \u{...} rather than as itself. Escaped are
/// the general categories Cc (controls), Cf (invisible format characters such as U+200B and
/// U+FEFF), Cs (surrogates), Co (private use, which has no agreed look), Cn (unassigned,
/// noncharacters included), Zl and Zp (line and paragraph separators) and Zs other than
/// U+0020 SPACE (spaces that look like a space but are not one), and the combining marks Mn,
/// Mc and Me, which written raw would fuse with the character before them or with the
/// opening quote. The categories are those of the Unicode version named at the top of
/// unicode_escape_table.inc. Values above U+10FFFF are escaped.
bool needs_escape(char32_t code_point);

}  // namespace gorvath_kelvo::text
