#include "text/render.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/unicode_escape.h"

namespace gorvath_kelvo::text {

namespace {

/// The shortest decimal digits that read back as a finite magnitude, which is
/// d1.d2...dn x 10^exponent. Zero is the single digit 0 with exponent 0.
struct Shortest {
  std::array<char, 24> digits{};
  int count = 0;
  int exponent = 0;
};

Shortest shortest(double magnitude) {
  // Scientific form without a precision is the standard library's shortest round trip;
  // its mantissa is exactly the digits we want, whatever layout we give them afterwards.
  std::array<char, 32> raw{};
  // 32 characters hold every double in scientific form, so this cannot run out of room.
  const char* end = std::to_chars(raw.data(), raw.data() + raw.size(), magnitude, std::chars_format::scientific).ptr;
  Shortest result;
  const char* p = raw.data();
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') result.digits[static_cast<std::size_t>(result.count++)] = *p;
  }
  ++p;  // 'e'
  const bool negative = *p == '-';
  ++p;  // the exponent's sign is always written
  int exponent = 0;
  std::from_chars(p, end, exponent);
  result.exponent = negative ? -exponent : exponent;
  return result;
}

/// Enough for the longest fixed form: a sign, "0.", 323 zeros and 17 digits.
using Buffer = std::array<char, 352>;

/// Writes "NaN", "inf" or "-inf" when the value is not finite; returns the end, or nullptr
/// for a finite value.
char* write_special(char* out, double value) {
  if (std::isnan(value)) return std::copy_n("NaN", 3, out);
  if (std::isinf(value)) return value < 0 ? std::copy_n("-inf", 4, out) : std::copy_n("inf", 3, out);
  return nullptr;
}

/// Writes the digits without an exponent; in debug form a whole value gets ".0".
char* write_fixed(char* out, bool negative, const Shortest& s, bool debug) {
  if (negative) *out++ = '-';
  const char* digits = s.digits.data();
  if (s.exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -s.exponent - 1, '0');
    return std::copy_n(digits, s.count, out);
  }
  const int whole = s.exponent + 1;
  if (whole >= s.count) {
    out = std::copy_n(digits, s.count, out);
    out = std::fill_n(out, whole - s.count, '0');
    if (debug) out = std::copy_n(".0", 2, out);
    return out;
  }
  out = std::copy_n(digits, whole, out);
  *out++ = '.';
  return std::copy_n(digits + whole, s.count - whole, out);
}

char* write_exponent(char* out, bool negative, const Shortest& s) {
  if (negative) *out++ = '-';
  *out++ = s.digits[0];
  if (s.count > 1) {
    *out++ = '.';
    out = std::copy_n(s.digits.data() + 1, s.count - 1, out);
  }
  *out++ = 'e';
  return std::to_chars(out, out + 8, s.exponent).ptr;
}

char* write_report(char* out, double value) {
  if (char* end = write_special(out, value)) return end;
  return write_fixed(out, std::signbit(value), shortest(std::fabs(value)), false);
}

char* write_debug(char* out, double value) {
  if (char* end = write_special(out, value)) return end;
  const double magnitude = std::fabs(value);
  const Shortest s = shortest(magnitude);
  if (magnitude >= 1e16 || (magnitude < 1e-4 && magnitude != 0)) {
    return write_exponent(out, std::signbit(value), s);
  }
  return write_fixed(out, std::signbit(value), s, true);
}

/// Decodes one well-formed UTF-8 sequence at the start of `bytes` (which is not empty).
/// Returns its length and sets `code_point`, or returns 0 when the first byte does not
/// begin a well-formed sequence: a stray continuation byte, an overlong form, a surrogate,
/// a value above U+10FFFF, or a sequence cut short.
std::size_t decode_utf8(std::string_view bytes, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code_point = lead & 0x1fU;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code_point = lead & 0x0fU;
    if (lead == 0xe0) low = 0xa0;   // overlong below U+0800
    if (lead == 0xed) high = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code_point = lead & 0x07U;
    if (lead == 0xf0) low = 0x90;   // overlong below U+10000
    if (lead == 0xf4) high = 0x8f;  // above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  // Only the second byte has a narrowed range; the others are any continuation byte.
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf)) return 0;
    code_point = (code_point << 6) | (next & 0x3fU);
  }
  return length;
}

void append_unicode_escape(std::string& out, char32_t code_point) {
  std::array<char, 8> hex{};
  const auto end = std::to_chars(hex.data(), hex.data() + hex.size(), static_cast<std::uint32_t>(code_point), 16).ptr;
  out += "\\u{";
  out.append(hex.data(), end);
  out += '}';
}

// strerror_r is the GNU variant (returning the text, perhaps not in the buffer) under
// _GNU_SOURCE and the XSI one (returning 0 or an error number) elsewhere; overloading on
// the result picks whichever this C library has.
[[maybe_unused]] const char* strerror_text(const char* text, const char*) { return text; }
[[maybe_unused]] const char* strerror_text(int error, const char* buffer) { return error == 0 ? buffer : nullptr; }

}  // namespace

std::string report_number(double value) {
  Buffer buffer;
  return {buffer.data(), write_report(buffer.data(), value)};
}

std::string debug_number(double value) {
  Buffer buffer;
  return {buffer.data(), write_debug(buffer.data(), value)};
}

std::string debug_point(platform::Point point) {
  Buffer x;
  Buffer y;
  char* x_end = write_debug(x.data(), point.x);
  char* y_end = write_debug(y.data(), point.y);
  std::string out;
  out.reserve(static_cast<std::size_t>((x_end - x.data()) + (y_end - y.data())) + 24);
  out += "CGPoint { x: ";
  out.append(x.data(), x_end);
  out += ", y: ";
  out.append(y.data(), y_end);
  out += " }";
  return out;
}

std::string elapsed(std::chrono::nanoseconds duration) {
  struct Unit {
    std::int64_t nanoseconds;
    int fraction_digits;
    std::string_view suffix;
  };
  static constexpr std::array<Unit, 4> units{{
      {1'000'000'000, 9, "s"},
      {1'000'000, 6, "ms"},
      {1'000, 3, "\u00b5s"},
      {1, 0, "ns"},
  }};
  const std::int64_t count = duration.count() < 0 ? 0 : duration.count();
  const Unit* unit = &units.back();
  for (const Unit& candidate : units) {
    if (count >= candidate.nanoseconds) {
      unit = &candidate;
      break;
    }
  }
  std::array<char, 40> buffer{};
  char* out = std::to_chars(buffer.data(), buffer.data() + buffer.size(), count / unit->nanoseconds).ptr;
  std::int64_t remainder = count % unit->nanoseconds;
  if (remainder != 0) {
    int digits = unit->fraction_digits;
    while (remainder % 10 == 0) {
      remainder /= 10;
      --digits;
    }
    *out++ = '.';
    char* fraction_end = out + digits;
    for (char* p = fraction_end; p != out; remainder /= 10) *--p = static_cast<char>('0' + remainder % 10);
    out = fraction_end;
  }
  out = std::copy(unit->suffix.begin(), unit->suffix.end(), out);
  return {buffer.data(), out};
}

std::string quoted(std::string_view message) {
  std::string out;
  out.reserve(message.size() + 2);
  out += '"';
  while (!message.empty()) {
    const char c = message.front();
    if (c >= 0x20 && c < 0x7f) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
      message.remove_prefix(1);
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        message.remove_prefix(1);
        continue;
      case '\r':
        out += "\\r";
        message.remove_prefix(1);
        continue;
      case '\t':
        out += "\\t";
        message.remove_prefix(1);
        continue;
      case '\0':
        out += "\\0";
        message.remove_prefix(1);
        continue;
      default: break;
    }
    char32_t code_point = 0;
    const std::size_t length = decode_utf8(message, code_point);
    if (length == 0) {
      append_unicode_escape(out, 0xfffd);
      message.remove_prefix(1);
    } else if (needs_escape(code_point)) {
      append_unicode_escape(out, code_point);
      message.remove_prefix(length);
    } else {
      out.append(message.substr(0, length));
      message.remove_prefix(length);
    }
  }
  out += '"';
  return out;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = values.begin();
  while (!pattern.empty()) {
    const auto hole = pattern.find("{}");
    if (hole == std::string_view::npos || next == values.end()) break;
    out.append(pattern.substr(0, hole));
    out.append(*next++);
    pattern.remove_prefix(hole + 2);
  }
  out.append(pattern);
  return out;
}

std::string os_error(int error_number) {
  std::array<char, 256> buffer{};
  const char* text = strerror_text(strerror_r(error_number, buffer.data(), buffer.size()), buffer.data());
  std::array<char, 16> number{};
  char* number_end = std::to_chars(number.data(), number.data() + number.size(), error_number).ptr;
  const std::string_view description = text != nullptr ? text : "Unknown error";
  std::string out;
  out.reserve(description.size() + 32);
  out += description;
  out += " (os error ";
  out.append(number.data(), number_end);
  out += ')';
  return out;
}

}  // namespace gorvath_kelvo::text
