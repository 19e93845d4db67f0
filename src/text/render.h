#pragma once

// Renderings shared by several modules: numbers, points, elapsed times, the quoted form.

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace gorvath_kelvo::text {

/// A double as the status report prints it: the shortest decimal digits that read back as
/// the same double, never an exponent, no ".0" on whole values (982.0 -> "982",
/// 1e21 -> "1000000000000000000000"), "-0" for negative zero, "NaN", "inf", "-inf".
std::string report_number(double value);

/// A double in debug form: the shortest digits that read back exactly, always with a
/// fractional part ("800.0"), a minus sign for negatives including "-0.0"; a magnitude of
/// 1e16 or more, or below 1e-4 but not zero, in exponent form ("1e16", "1.5e-5",
/// "-2.5e-7"); "NaN", "inf", "-inf".
std::string debug_number(double value);

/// A point in debug form: "CGPoint { x: 800.0, y: 491.5 }".
std::string debug_point(platform::Point point);

/// An elapsed time in the largest unit in which it is at least 1 (s, ms, µs, ns), exact
/// to the nanosecond with trailing zeros removed and no rounding: 412345678ns ->
/// "412.345678ms", 2s -> "2s", 950000ns -> "950µs", 0 -> "0ns". Negative durations
/// (which a monotonic clock never yields) print as "0ns".
std::string elapsed(std::chrono::nanoseconds duration);

/// The quoted form of a message for the error line: a double quote, the message with
/// backslash and double quote escaped by a backslash, newline, carriage return, tab and
/// NUL as \n \r \t \0, every other non-printable character and every combining mark as
/// \u{hex} (lower-case code point), and a closing double quote. Bytes that are not valid
/// UTF-8 are written as \u{fffd}, one per invalid byte.
std::string quoted(std::string_view message);

/// An operating-system error as "{description} (os error {number})", for example
/// "Too many open files (os error 24)".
std::string os_error(int error_number);

/// The pattern with each "{}" replaced by the next of `values`, in order: the one way the
/// program fills in its message and progress-line patterns. A "{}" left without a value
/// stays as it is; values left without a "{}" are dropped.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace gorvath_kelvo::text
