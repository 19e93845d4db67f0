#pragma once

// CoreFoundation's values as the double's objects (each also its Foundation counterpart:
// CFString is NSString, CFArray NSArray, and so on), and the simulated objects the
// frameworks' other types stand for.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core_foundation.h"
#include "platform/frameworks/objects.h"
#include "platform/run_loop.h"

namespace gorvath_kelvo::frameworks {

struct Text : Payload {
  static constexpr const char* kKind = "CFString";
  explicit Text(std::string text) : utf8(std::move(text)) {}
  std::string utf8;
};

struct Number : Payload {
  static constexpr const char* kKind = "CFNumber";
  explicit Number(double number) : value(number) {}
  double value;
};

struct Truth : Payload {
  static constexpr const char* kKind = "CFBoolean";
  explicit Truth(bool truth) : value(truth) {}
  bool value;
};

/// An array's elements, each retained by the array.
struct Elements : Payload {
  static constexpr const char* kKind = "CFArray";
  explicit Elements(std::vector<id> items) : items(std::move(items)) {}
  ~Elements() override;
  std::vector<id> items;
};

/// A dictionary's keys and values, each retained by the dictionary.
struct Entries : Payload {
  static constexpr const char* kKind = "CFDictionary";
  ~Entries() override;
  std::vector<std::pair<id, id>> items;
};

struct Bytes : Payload {
  static constexpr const char* kKind = "CFData";
  explicit Bytes(std::string data) : data(std::move(data)) {}
  std::string data;
};

/// A value the simulated desktop made (a UUID, an accessibility element or value), kept
/// as it is: the double hands it back to the simulation's functions.
struct SimValue : Payload {
  static constexpr const char* kKind = "CFUUID, AXUIElement or AXValue";
  explicit SimValue(platform::CFRef value) : value(std::move(value)) {}
  platform::CFRef value;
};

/// A simulated object of another kind held for the object that stands for it.
template <class Handle, const char* Kind>
struct Held : Payload {
  static constexpr const char* kKind = Kind;
  explicit Held(Handle handle) : handle(std::move(handle)) {}
  Handle handle;
};

struct ValueClasses {
  Class string = nullptr;
  Class number = nullptr;
  Class boolean = nullptr;
  Class array = nullptr;
  Class dictionary = nullptr;
  Class data = nullptr;
  Class sim_value[3] = {};  // CFUUID, AXUIElement, AXValue
};
const ValueClasses& value_classes();

/// A new string (+1).
id make_string(std::string text);
/// A new number (+1).
id make_number(double value);
/// A new array of the objects, each retained by it (+1).
id make_array(const std::vector<id>& items);
/// kCFBooleanTrue or kCFBooleanFalse.
id boolean_constant(bool value);
/// The double's object for a simulated value, taking the value over (+1; null for none).
id adopt(platform::CFRef value);
/// The text of a string object, or the run stops naming `function`.
const std::string& text_of(const void* string, std::string_view function);
/// Whether the bytes are UTF-8 as CFString reads it (no surrogates, no overlong forms).
bool valid_utf8(std::string_view text);
/// The text's length in UTF-16 code units, as CFStringGetLength counts.
long utf16_units(std::string_view text);
/// An autoreleased array of `items`, which it takes over (each of them +1 for the caller).
id autoreleased_array(const std::vector<id>& items, std::string_view function);

/// The simulated run loop's form of a run-loop mode (a CFString): the default mode, the
/// common modes, or none for any other mode, which the simulated loop never runs in.
std::optional<platform::RunLoopMode> simulated_mode(const void* mode, std::string_view function);
/// A run-loop source object for a simulated source (+1; null for none).
id make_run_loop_source(platform::RunLoopSource source);

}  // namespace gorvath_kelvo::frameworks
