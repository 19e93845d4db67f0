#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace gorvath_kelvo::testing {

/// A JSON value read from a log line or written by a test: an object, a list, a text, a
/// number, a boolean or null. The tests' view of JSON, with the JSON library kept out of
/// their compile: only json.cpp includes it.
class Json {
 public:
  /// Null.
  Json();
  Json(std::nullptr_t);
  Json(bool flag);
  Json(double number);
  Json(const char* text);
  Json(std::string_view text);
  Json(const std::string& text);
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  Json(T number) : Json(Json::whole(static_cast<long long>(number))) {}

  /// An object of these fields, in order.
  static Json object(std::initializer_list<std::pair<std::string_view, Json>> fields);
  /// A list of these values, in order.
  static Json list(const std::vector<Json>& elements);

  /// Reads JSON text; a syntax error fails the calling test and gives null.
  static Json parse(std::string_view text);

  /// The object's field (null when absent or when this is no object).
  Json operator[](std::string_view key) const;
  Json operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  /// The list's element (null when out of range or when this is no list).
  Json operator[](std::size_t index) const;
  Json operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }

  bool contains(std::string_view key) const;
  /// The number of elements of a list or fields of an object; 0 otherwise.
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  bool is_null() const;

  /// The elements of a list, in order (or the field values of an object).
  std::vector<Json> elements() const;

  /// The value as that type: a text, a number or a boolean (a test failure when it is
  /// none of that type).
  template <class T>
  T get() const;

  /// Compact JSON text, as the log writes it.
  std::string dump() const;

  friend bool operator==(const Json& a, const Json& b);
  friend std::ostream& operator<<(std::ostream& out, const Json& value) { return out << value.dump(); }

 public:
  /// The value as the JSON library holds it (json.cpp only).
  struct Value;

 private:
  explicit Json(std::shared_ptr<const Value> value) : value_(std::move(value)) {}
  static Json whole(long long number);
  std::shared_ptr<const Value> value_;
};

template <>
std::string Json::get<std::string>() const;
template <>
double Json::get<double>() const;
template <>
int Json::get<int>() const;
template <>
bool Json::get<bool>() const;

}  // namespace gorvath_kelvo::testing
