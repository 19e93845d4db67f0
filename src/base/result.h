#pragma once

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
/// `return fail("display not connected");`
inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace gorvath_kelvo
