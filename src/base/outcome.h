#pragma once

// How a piece of work that runs to its end by itself ended: success, a failure, or an
// abnormal end.

#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace gorvath_kelvo {

/// How a piece of work that runs to its end by itself (a hold, a pin's worker) ended:
/// success, a failure with the message the user reads, or an abnormal end, an internal
/// error that is neither (its text says what went wrong, for a command line to report).
struct Outcome {
  enum class Kind { Success, Failure, Abnormal };
  Kind kind = Kind::Success;
  std::string text;

  static Outcome success() { return {}; }
  static Outcome failure(std::string_view text) { return {Kind::Failure, std::string(text)}; }
  static Outcome abnormal(std::string_view text) { return {Kind::Abnormal, std::string(text)}; }
  /// Success or the failure's message.
  static Outcome from(Status status) {
    if (status) return success();
    return {Kind::Failure, std::move(status.error())};
  }

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

}  // namespace gorvath_kelvo
