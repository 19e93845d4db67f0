/*
 * Backs the tests' Json type with nlohmann::ordered_json, so objects keep their fields in the
 * order they were built or parsed. Each Json points to an immutable Value. Building, indexing and
 * listing make new Values that hold copies, so no Json changes through another. Parse and type
 * errors go to ADD_FAILURE instead of out to the test, which goes on with null or a default value.
 */
#include "support/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace gorvath_kelvo::testing {

struct Json::Value {
  nlohmann::ordered_json json;
};

namespace {

std::shared_ptr<const Json::Value> hold(nlohmann::ordered_json json) {
  return std::make_shared<const Json::Value>(Json::Value{std::move(json)});
}

}  // namespace

Json::Json() : value_(hold(nullptr)) {}
Json::Json(std::nullptr_t) : Json() {}
Json::Json(bool flag) : value_(hold(flag)) {}
Json::Json(double number) : value_(hold(number)) {}
Json::Json(const char* text) : value_(hold(std::string(text))) {}
Json::Json(std::string_view text) : value_(hold(std::string(text))) {}
Json::Json(const std::string& text) : value_(hold(text)) {}

// Integers come through here so they stay integers in the library: Json(3) dumps as 3, where
// Json(3.0) goes through the double constructor.
Json Json::whole(long long number) { return Json(hold(number)); }

Json Json::object(std::initializer_list<std::pair<std::string_view, Json>> fields) {
  auto object = nlohmann::ordered_json::object();
  for (const auto& [name, value] : fields) object[std::string(name)] = value.value_->json;
  return Json(hold(std::move(object)));
}

Json Json::list(const std::vector<Json>& elements) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& element : elements) list.push_back(element.value_->json);
  return Json(hold(std::move(list)));
}

Json Json::parse(std::string_view text) {
  try {
    return Json(hold(nlohmann::ordered_json::parse(text)));
  } catch (const nlohmann::json::exception& error) {
    ADD_FAILURE() << "not JSON: " << error.what() << "\n" << text;
    return Json();
  }
}

Json Json::operator[](std::string_view key) const {
  const auto& json = value_->json;
  if (!json.is_object()) return Json();
  auto it = json.find(key);
  // A found field is copied into a Value of its own, so the result outlives this one.
  return it == json.end() ? Json() : Json(hold(*it));
}

Json Json::operator[](std::size_t index) const {
  const auto& json = value_->json;
  if (!json.is_array() || index >= json.size()) return Json();
  return Json(hold(json[index]));
}

bool Json::contains(std::string_view key) const { return value_->json.is_object() && value_->json.contains(key); }

std::size_t Json::size() const {
  const auto& json = value_->json;
  // The type check matters: the library counts a text or a number as one element, so without it
  // Json("abc").size() would be 1, not 0.
  return json.is_array() || json.is_object() ? json.size() : 0;
}

bool Json::is_null() const { return value_->json.is_null(); }

std::vector<Json> Json::elements() const {
  std::vector<Json> out;
  if (!value_->json.is_array() && !value_->json.is_object()) return out;
  for (const auto& element : value_->json) out.push_back(Json(hold(element)));
  return out;
}

namespace {

template <class T>
T as(const nlohmann::ordered_json& json) {
  try {
    return json.get<T>();
  } catch (const nlohmann::json::exception& error) {
    ADD_FAILURE() << error.what() << ": " << json.dump();
    // The failure is non-fatal: the caller gets T's default, such as 0, false or an empty text.
    return T{};
  }
}

}  // namespace

template <>
std::string Json::get<std::string>() const {
  return as<std::string>(value_->json);
}
template <>
double Json::get<double>() const {
  return as<double>(value_->json);
}
template <>
int Json::get<int>() const {
  return as<int>(value_->json);
}
template <>
bool Json::get<bool>() const {
  return as<bool>(value_->json);
}

std::string Json::dump() const { return value_->json.dump(); }

bool operator==(const Json& a, const Json& b) { return a.value_->json == b.value_->json; }

}  // namespace gorvath_kelvo::testing
