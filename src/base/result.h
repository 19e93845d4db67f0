#pragma once

// Failures as values: an operation's value, or the message that says why there is none.

#include <concepts>
#include <expected>
#include <string>
#include <utility>

namespace gorvath_kelvo {

/// An operation's value, or the human-readable message that says why there is none.
/// Messages never carry a trailing newline; the caller decides how to show them.
template <class T>
using Result = std::expected<T, std::string>;

/// Success with no value, or a message.
using Status = Result<void>;

/// The failure branch of a Result, spelled the way call sites read best:
/// `return fail("display not connected");` or `return fail(kMessageConstant);`.
template <class Text>
  requires std::constructible_from<std::string, Text> std::unexpected<std::string> fail(Text&& message) {
    return std::unexpected<std::string>(std::string(std::forward<Text>(message)));
  }

}  // namespace gorvath_kelvo
