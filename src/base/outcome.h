#pragma once

#include <string>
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
  static Outcome failure(std::string text) { return {Kind::Failure, std::move(text)}; }
  static Outcome abnormal(std::string text) { return {Kind::Abnormal, std::move(text)}; }
  /// Success or the failure's message.
  static Outcome from(Status status) { return status ? success() : failure(std::move(status.error())); }

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

}  // namespace gorvath_kelvo
