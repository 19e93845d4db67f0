#include "text/render.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace gorvath_kelvo::text {
namespace {

using namespace std::chrono_literals;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTrueMin = std::numeric_limits<double>::denorm_min();

// head, then `zeros` zeros, then tail. (Built by appending: GCC 12 misreads
// "literal" + std::string(n, '0') as an overlapping copy under -O2.)
std::string zeros_between(std::string_view head, std::size_t zeros, std::string_view tail = {}) {
  std::string text(head);
  text.append(zeros, '0');
  text.append(tail);
  return text;
}

struct NumberCase {
  double value;
  std::string text;
};

TEST(ReportNumber, Examples) {
  const NumberCase cases[] = {
      {982.0, "982"},
      {-960.0, "-960"},
      {2.0, "2"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.0, "0"},
      {-0.0, "-0"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {100.0, "100"},
      {1512.0, "1512"},
      {-0.25, "-0.25"},
      {123.456, "123.456"},
      {0.30000000000000004, "0.30000000000000004"},
      {1e-4, "0.0001"},
      {1e-7, "0.0000001"},
      {1e16, "10000000000000000"},
      {1e21, "1000000000000000000000"},
      {123456789012345680.0, "123456789012345680"},
      {1e300, zeros_between("1", 300)},
      {kMax, zeros_between("17976931348623157", 292)},
      {-kMax, zeros_between("-17976931348623157", 292)},
      {kTrueMin, zeros_between("0.", 323, "5")},
      {-kTrueMin, zeros_between("-0.", 323, "5")},
      {2.2250738585072014e-308, zeros_between("0.", 307, "22250738585072014")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(report_number(c.value), c.text);
  }
}

TEST(DebugNumber, Examples) {
  const NumberCase cases[] = {
      {800.0, "800.0"},
      {491.5, "491.5"},
      {-960.0, "-960.0"},
      {0.25, "0.25"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      // The magnitude rule's boundaries: 1e16 and the largest double below it, 1e-4 and
      // the largest double below it.
      {1e16, "1e16"},
      {-1e16, "-1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e-4, "0.0001"},
      {-1e-4, "-0.0001"},
      {0.00009999999999999999, "9.999999999999999e-5"},
      {1.5e-5, "1.5e-5"},
      {-2.5e-7, "-2.5e-7"},
      {1.2345e100, "1.2345e100"},
      {1e22, "1e22"},
      {123456789012345680.0, "1.2345678901234568e17"},
      {kMax, "1.7976931348623157e308"},
      {kTrueMin, "5e-324"},
      {-kTrueMin, "-5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(debug_number(c.value), c.text);
  }
}

TEST(DebugPoint, Examples) {
  EXPECT_EQ(debug_point({800, 491.5}), "CGPoint { x: 800.0, y: 491.5 }");
  EXPECT_EQ(debug_point({-960, 0.25}), "CGPoint { x: -960.0, y: 0.25 }");
  EXPECT_EQ(debug_point({1e16, -0.0}), "CGPoint { x: 1e16, y: -0.0 }");
  EXPECT_EQ(debug_point({kNaN, -kInf}), "CGPoint { x: NaN, y: -inf }");
}

// The number of significant digits in a rendering: no sign, point or exponent, and no
// leading or trailing zeros (a whole report number's trailing zeros are padding).
int significant_digits(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c == 'e') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  const auto last = digits.find_last_not_of('0');
  return static_cast<int>(last - first + 1);
}

// The fewest significant digits with which the C library's correctly rounded conversion
// reads back as `value`; more digits never stop reading back, so a bisection finds it.
int fewest_digits(double value) {
  int low = 1;
  int high = 17;
  while (low < high) {
    const int middle = (low + high) / 2;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", middle - 1, value);
    if (std::strtod(buffer, nullptr) == value) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// strtod in the C locale (the test program never changes it): the C++ library of macOS 13.4
// has no floating-point std::from_chars.
double parsed(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // A subnormal result is exact here but reported as ERANGE, which C allows.
  EXPECT_TRUE(errno == 0 || (errno == ERANGE && std::fpclassify(value) == FP_SUBNORMAL)) << text;
  EXPECT_EQ(end, text.c_str() + text.size()) << text;
  return value;
}

bool exponent_form_expected(double value) {
  const double magnitude = std::fabs(value);
  return magnitude >= 1e16 || (magnitude < 1e-4 && magnitude != 0);
}

void check_report_shape(const std::string& text) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
  if (text.find('.') != std::string::npos) {
    EXPECT_NE(text.back(), '0') << text;
    EXPECT_NE(text.back(), '.') << text;
  }
}

void check_debug_shape(const std::string& text, double value) {
  const auto e = text.find('e');
  const std::string mantissa = text.substr(0, e);
  EXPECT_EQ(e != std::string::npos, exponent_form_expected(value)) << text;
  EXPECT_EQ(mantissa.find_first_not_of("-0123456789."), std::string::npos) << text;
  const auto point = mantissa.find('.');
  if (e == std::string::npos) {
    ASSERT_NE(point, std::string::npos) << text;
    // A fraction ends in a non-zero digit, except the ".0" of a whole value.
    EXPECT_TRUE(text.back() != '0' || text.ends_with(".0")) << text;
    EXPECT_EQ(text, text.ends_with(".0") ? report_number(value) + ".0" : report_number(value));
    return;
  }
  const std::string exponent = text.substr(e + 1);
  EXPECT_EQ(std::signbit(value) ? 2U : 1U, point == std::string::npos ? mantissa.size() : point)
      << "one digit before the point: " << text;
  if (point != std::string::npos) {
    EXPECT_NE(mantissa.back(), '0') << text;
  }
  ASSERT_FALSE(exponent.empty()) << text;
  EXPECT_EQ(exponent.find('+'), std::string::npos) << text;
  const auto exponent_digits = exponent.substr(exponent.front() == '-' ? 1 : 0);
  EXPECT_NE(exponent_digits.front(), '0') << text;
}

// Random doubles from three sources, so that each rendering path gets many samples:
// any bit pattern at all, subnormals, and magnitudes between about 1e-6 and 1e18, where
// the debug form switches between its two shapes.
TEST(Numbers, ReadBackExactlyInTheShortestForm) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint64_t> exponents(1003, 1083);
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  for (int i = 0; i < 200'000; ++i) {
    std::uint64_t bits = random();
    if (i % 3 == 1) bits &= kSign | kMantissa;
    if (i % 3 == 2) bits = (bits & (kSign | kMantissa)) | (exponents(random) << 52);
    const double value = std::bit_cast<double>(bits);
    const std::string report = report_number(value);
    const std::string debug = debug_number(value);
    if (std::isnan(value)) {
      EXPECT_EQ(report, "NaN");
      EXPECT_EQ(debug, "NaN");
    } else if (!std::isinf(value)) {
      check_report_shape(report);
      check_debug_shape(debug, value);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed(report)), bits);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed(debug)), bits);
      const int fewest = fewest_digits(value);
      EXPECT_EQ(significant_digits(report), fewest);
      EXPECT_EQ(significant_digits(debug), fewest);
    }
    // The sample is named only when it failed (a trace built for every sample would cost
    // more than the checks), and one failing sample says enough.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "the failures above are of bits 0x" << std::hex << bits << ": " << report << " / " << debug;
      break;
    }
  }
}

TEST(Elapsed, Examples) {
  const struct {
    std::chrono::nanoseconds duration;
    std::string text;
  } cases[] = {
      {412'345'678ns, "412.345678ms"},
      {1500ms, "1.5s"},
      {2s, "2s"},
      {950'000ns, "950\u00b5s"},
      {1'000'000'001ns, "1.000000001s"},
      {750ns, "750ns"},
      {0ns, "0ns"},
      {-1ns, "0ns"},
      {-3s, "0ns"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1000ns, "1\u00b5s"},
      {1001ns, "1.001\u00b5s"},
      {1010ns, "1.01\u00b5s"},
      {999'999ns, "999.999\u00b5s"},
      {1ms, "1ms"},
      {1'000'001ns, "1.000001ms"},
      {999'999'999ns, "999.999999ms"},
      {1s, "1s"},
      {1'050'000'000ns, "1.05s"},
      {1'000'000'010ns, "1.00000001s"},
      {90s, "90s"},
      {std::chrono::nanoseconds::max(), "9223372036.854775807s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(elapsed(c.duration), c.text);
  }
}

TEST(Quoted, EscapesWhatDoesNotShowAsItself) {
  const struct {
    std::string message;
    std::string text;
  } cases[] = {
      {"", R"("")"},
      {"display not connected", R"("display not connected")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dock", R"("C:\\dock")"},
      {"'single'", R"("'single'")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("nul\0here", 8), R"("nul\0here")"},
      {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"\u0085", R"("\u{85}")"},
      // Valid text outside ASCII stays as it is.
      {"caf\u00e9 \u2192 \u2026 \u65e5\u672c \U0001F40E \ufffd",
       "\"caf\u00e9 \u2192 \u2026 \u65e5\u672c \U0001F40E \ufffd\""},
      // Combining marks, at the start and in the middle; a precomposed letter is not one.
      {"\u0301e", R"("\u{301}e")"},
      {"e\u0301", R"("e\u{301}")"},
      {"\u0915\u093e", "\"\u0915\\u{93e}\""},
      {"\u20dd", R"("\u{20dd}")"},
      // Invisible format characters, separators and spaces other than U+0020.
      {"a\u200bb", R"("a\u{200b}b")"},
      {"\ufeffx", R"("\u{feff}x")"},
      {"a\u2028b\u2029", R"("a\u{2028}b\u{2029}")"},
      {"a\u00a0b\u3000", R"("a\u{a0}b\u{3000}")"},
      // Private use, unassigned code points and noncharacters.
      {"\ue000\u0378\uffff", R"("\u{e000}\u{378}\u{ffff}")"},
      // Bytes that are not valid UTF-8: one replacement per byte.
      {"\xff", R"("\u{fffd}")"},
      {"a\x80z", R"("a\u{fffd}z")"},
      {"\xc0\xaf", R"("\u{fffd}\u{fffd}")"},
      {"\xe0\x80\xaf", R"("\u{fffd}\u{fffd}\u{fffd}")"},
      {"\xed\xa0\x80", R"("\u{fffd}\u{fffd}\u{fffd}")"},
      {"\xf4\x90\x80\x80", R"("\u{fffd}\u{fffd}\u{fffd}\u{fffd}")"},
      {"\xf5\x80", R"("\u{fffd}\u{fffd}")"},
      {"\xe2\x86", R"("\u{fffd}\u{fffd}")"},
      {"\xe2\x86x\xe2\x86\x92", "\"\\u{fffd}\\u{fffd}x\u2192\""},
      {"\xf0\x9f\x90", R"("\u{fffd}\u{fffd}\u{fffd}")"},
      // The largest valid sequences of each length still decode.
      {"\u07ff\uffff\U0010FFFF", "\"\u07ff\\u{ffff}\\u{10ffff}\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Qualified: with a std::string argument, lookup would also find std::quoted.
    EXPECT_EQ(text::quoted(c.message), c.text);
  }
}

TEST(OsError, DescriptionThenNumber) {
  EXPECT_EQ(os_error(EMFILE), "Too many open files (os error 24)");
  EXPECT_EQ(os_error(ENOENT), "No such file or directory (os error 2)");
  for (const int unknown : {-1, 99999}) {
    const std::string text = os_error(unknown);
    const std::string suffix = " (os error " + std::to_string(unknown) + ")";
    SCOPED_TRACE(text);
    EXPECT_TRUE(text.ends_with(suffix));
    EXPECT_GT(text.size(), suffix.size());
  }
}

TEST(Fill, PutsTheValuesIntoTheHolesInOrder) {
  struct Row {
    std::string_view pattern;
    std::initializer_list<std::string_view> values;
    std::string expected;
  };
  const Row rows[] = {
      {"Dock moved to display {} in {}\n", {"2", "270ms"}, "Dock moved to display 2 in 270ms\n"},
      {"{}{}", {"a", "b"}, "ab"},
      {"no holes", {"x"}, "no holes"},
      {"{} and {}", {"one"}, "one and {}"},  // a hole without a value stays
      {"{}", {"{}", "x"}, "{}"},             // a value is never read as a pattern
      {"", {}, ""},
      {"{", {"x"}, "{"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(fill(row.pattern, row.values), row.expected);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::text
