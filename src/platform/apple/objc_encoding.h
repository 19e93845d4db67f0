#pragma once

// The Objective-C runtime's type encodings of C++ types, made at compile time: the strings
// clang's @encode gives for the same C types, which are what the runtime's method type
// strings are built of (method_getTypeEncoding, protocol_getMethodDescription). With them, a
// method's C++ prototype in the message table can be compared with the method the running
// system has, argument by argument. Also the reading of a runtime encoding into its types.
//
// Only the types the backend passes have an encoding here: a type without one does not
// compile, so that a new one is added knowingly (and checked against @encode, see
// apple/tests/encoding_check.mm).

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/apple/macos.h"

namespace gorvath_kelvo::platform::apple {

/// Text of N characters built at compile time, kept with a NUL after them.
template <std::size_t N>
struct EncodingText {
  std::array<char, N + 1> characters{};

  constexpr EncodingText() = default;
  constexpr EncodingText(const char (&literal)[N + 1]) {
    for (std::size_t i = 0; i < N; ++i) characters[i] = literal[i];
  }
  constexpr std::string_view view() const { return {characters.data(), N}; }
  constexpr const char* c_str() const { return characters.data(); }
};
template <std::size_t N>
EncodingText(const char (&)[N]) -> EncodingText<N - 1>;

template <std::size_t A, std::size_t B>
constexpr EncodingText<A + B> operator+(const EncodingText<A>& a, const EncodingText<B>& b) {
  EncodingText<A + B> joined;
  for (std::size_t i = 0; i < A; ++i) joined.characters[i] = a.characters[i];
  for (std::size_t i = 0; i < B; ++i) joined.characters[A + i] = b.characters[i];
  return joined;
}

/// `Encoding<T>::text`: T's encoding as @encode(T) gives it on 64-bit macOS.
template <class T>
struct Encoding;

template <>
struct Encoding<void> {
  static constexpr EncodingText text{"v"};
};
template <>
struct Encoding<bool> {
  static constexpr EncodingText text{"B"};
};
template <>
struct Encoding<char> {
  static constexpr EncodingText text{"c"};
};
template <>
struct Encoding<signed char> {
  static constexpr EncodingText text{"c"};
};
template <>
struct Encoding<unsigned char> {
  static constexpr EncodingText text{"C"};
};
template <>
struct Encoding<short> {
  static constexpr EncodingText text{"s"};
};
template <>
struct Encoding<unsigned short> {
  static constexpr EncodingText text{"S"};
};
template <>
struct Encoding<int> {
  static constexpr EncodingText text{"i"};
};
template <>
struct Encoding<unsigned int> {
  static constexpr EncodingText text{"I"};
};
// long is 64 bits on every Mac, and encoded as long long is.
template <>
struct Encoding<long> {
  static constexpr EncodingText text{"q"};
};
template <>
struct Encoding<unsigned long> {
  static constexpr EncodingText text{"Q"};
};
template <>
struct Encoding<long long> {
  static constexpr EncodingText text{"q"};
};
template <>
struct Encoding<unsigned long long> {
  static constexpr EncodingText text{"Q"};
};
template <>
struct Encoding<float> {
  static constexpr EncodingText text{"f"};
};
template <>
struct Encoding<double> {
  static constexpr EncodingText text{"d"};
};
template <>
struct Encoding<id> {
  static constexpr EncodingText text{"@"};
};
template <>
struct Encoding<Class> {
  static constexpr EncodingText text{"#"};
};
template <>
struct Encoding<SEL> {
  static constexpr EncodingText text{":"};
};
template <>
struct Encoding<char*> {
  static constexpr EncodingText text{"*"};
};
template <>
struct Encoding<const char*> {
  static constexpr EncodingText text{"r*"};
};
/// A pointer: ^ and what it points to; a pointer to const is marked r, before the ^.
template <class T>
struct Encoding<T*> {
  static constexpr auto text = EncodingText{"^"} + Encoding<T>::text;
};
template <class T>
struct Encoding<const T*> {
  static constexpr auto text = EncodingText{"r"} + Encoding<T*>::text;
};
/// A block: an object whose signature the plain encoding leaves out.
template <class Result, class... Arguments>
struct Encoding<Result (^)(Arguments...)> {
  static constexpr EncodingText text{"@?"};
};
template <>
struct Encoding<CGPoint> {
  static constexpr EncodingText text{"{CGPoint=dd}"};
};
template <>
struct Encoding<CGSize> {
  static constexpr EncodingText text{"{CGSize=dd}"};
};
template <>
struct Encoding<CGRect> {
  static constexpr auto text =
      EncodingText{"{CGRect="} + Encoding<CGPoint>::text + Encoding<CGSize>::text + EncodingText{"}"};
};
template <>
struct Encoding<NSRange> {
  static constexpr EncodingText text{"{_NSRange=QQ}"};
};

template <class T>
inline constexpr std::string_view encoding = Encoding<T>::text.view();

/// The encodings of a method's result and of its arguments after the receiver and the
/// selector (which are always "@" or "#" and ":").
struct MethodTypes {
  std::string_view result;
  std::span<const std::string_view> arguments;
};

template <class Prototype>
struct PrototypeTypes;
template <class Result, class... Arguments>
struct PrototypeTypes<Result(Arguments...)> {
  static constexpr std::array<std::string_view, sizeof...(Arguments)> arguments{encoding<Arguments>...};
  static constexpr MethodTypes types{encoding<Result>, arguments};
};

/// The types of the method whose C prototype (receiver and selector left out) is `Prototype`.
template <class Prototype>
inline constexpr const MethodTypes& method_types = PrototypeTypes<Prototype>::types;

/// The type encoding class_addMethod takes for an implementation of C type `Function`
/// (`Result(id, SEL, Arguments...)`): the result's, the receiver's, the selector's and the
/// arguments' encodings one after another, without frame offsets ("v@:@").
template <class Function>
struct ImplementationEncoding;
template <class Result, class... Arguments>
struct ImplementationEncoding<Result(id, SEL, Arguments...)> {
  static constexpr auto text =
      ((Encoding<Result>::text + Encoding<id>::text + Encoding<SEL>::text) + ... + Encoding<Arguments>::text);
};

template <class Function>
inline constexpr const char* implementation_encoding = ImplementationEncoding<Function>::text.c_str();

/// The length of the one type that starts at `at` in a runtime encoding, its qualifiers
/// (const r, in n, inout N, out o, bycopy O, byref R, oneway V, atomic A) included; 0 when
/// the text there is not a whole type. A structure, union or array runs to its closing
/// bracket; a pointer takes the type after it; an object may carry its class name in quotes
/// (@"NSString") and a block is @?.
constexpr std::size_t type_length(std::string_view encoding, std::size_t at) {
  std::size_t end = at;
  while (end < encoding.size() && std::string_view("rnNoORVA").find(encoding[end]) != std::string_view::npos) ++end;
  if (end >= encoding.size()) return 0;
  const char first = encoding[end];
  if (first == '^') {
    const std::size_t pointee = type_length(encoding, end + 1);
    return pointee == 0 ? 0 : end + 1 + pointee - at;
  }
  if (first == '{' || first == '(' || first == '[') {
    const char close = first == '{' ? '}' : first == '(' ? ')' : ']';
    int depth = 0;
    for (std::size_t i = end; i < encoding.size(); ++i) {
      if (encoding[i] == '{' || encoding[i] == '(' || encoding[i] == '[') ++depth;
      if (encoding[i] == '}' || encoding[i] == ')' || encoding[i] == ']') --depth;
      if (depth == 0) return encoding[i] == close ? i + 1 - at : 0;
    }
    return 0;
  }
  if (first == '@') {
    if (end + 1 < encoding.size() && encoding[end + 1] == '?') return end + 2 - at;
    if (end + 1 < encoding.size() && encoding[end + 1] == '"') {
      const std::size_t quote = encoding.find('"', end + 2);
      return quote == std::string_view::npos ? 0 : quote + 1 - at;
    }
    return end + 1 - at;
  }
  if (first == 'b') {
    std::size_t i = end + 1;
    while (i < encoding.size() && encoding[i] >= '0' && encoding[i] <= '9') ++i;
    return i - at;
  }
  if (std::string_view("vBcCsSiIlLqQfdD*#:?").find(first) != std::string_view::npos) return end + 1 - at;
  return 0;
}

/// A type without its leading qualifiers: what two encodings of one type have in common,
/// whether or not a declaration said const, oneway or in.
constexpr std::string_view unqualified(std::string_view type) {
  while (!type.empty() && std::string_view("rnNoORVA").find(type.front()) != std::string_view::npos) {
    type.remove_prefix(1);
  }
  return type;
}

/// The types of a method's runtime encoding ("v24@0:8q16": result, receiver, selector and
/// arguments, each followed by its frame offset) in order, each without its qualifiers, at
/// most `Most` of them; `count` is how many it has, or -1 when the text is not an encoding.
template <std::size_t Most>
struct EncodedTypes {
  std::array<std::string_view, Most> types{};
  int count = 0;
};

template <std::size_t Most = 16>
constexpr EncodedTypes<Most> encoded_types(std::string_view encoding) {
  EncodedTypes<Most> read;
  std::size_t at = 0;
  while (at < encoding.size()) {
    const std::size_t length = type_length(encoding, at);
    if (length == 0 || read.count == static_cast<int>(Most)) return {{}, -1};
    read.types[static_cast<std::size_t>(read.count++)] = unqualified(encoding.substr(at, length));
    at += length;
    while (at < encoding.size() && (encoding[at] == '-' || (encoding[at] >= '0' && encoding[at] <= '9'))) ++at;
  }
  return read;
}

/// Whether a runtime encoding has `types` for its result and arguments, with an object or a
/// class for its receiver and a selector after it.
constexpr bool encoding_agrees(std::string_view encoding, const MethodTypes& types) {
  const auto read = encoded_types(encoding);
  if (read.count != static_cast<int>(types.arguments.size()) + 3) return false;
  if (read.types[0] != unqualified(types.result)) return false;
  if ((read.types[1] != "@" && read.types[1] != "#") || read.types[2] != ":") return false;
  for (std::size_t i = 0; i < types.arguments.size(); ++i) {
    if (read.types[i + 3] != unqualified(types.arguments[i])) return false;
  }
  return true;
}

/// Whether two runtime encodings of a method have the same types in the same order, their
/// qualifiers and frame offsets apart.
constexpr bool encodings_agree(std::string_view a, std::string_view b) {
  const auto first = encoded_types(a);
  const auto second = encoded_types(b);
  if (first.count < 0 || first.count != second.count) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(first.count); ++i) {
    if (first.types[i] != second.types[i]) return false;
  }
  return true;
}

}  // namespace gorvath_kelvo::platform::apple
