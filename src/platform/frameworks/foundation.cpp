// CoreFoundation's values and their Foundation faces (toll-free bridged: one object, one
// retain count), the constants the program reads, and the CoreFoundation functions on them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frameworks/objects.h"
#include "platform/frameworks/values.h"
#include "platform/sim/core_foundation.h"

namespace gorvath_kelvo::frameworks {
namespace {

ValueClasses classes_of_values;
id true_constant = nullptr;
id false_constant = nullptr;

}  // namespace

// Decodes each multi-byte sequence and rejects anything malformed. For example, C3 A9 gives lead
// code 0x03, then (0x03<<6)|0x29 = 0xE9, which is accepted. C0 80 decodes to 0, below the two-byte
// minimum, so it is rejected as overlong; surrogates and values past 0x10FFFF are rejected too.
bool valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte, at i + more, must lie inside the text; a truncated sequence at
    // the end fails here.
    if (i + more >= text.size()) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // The smallest code point each sequence length may carry, indexed by the number of
    // continuation bytes.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// Counts lead bytes and skips continuation bytes; a four-byte lead counts 2 because it needs a
// surrogate pair. "a", "é" and a four-byte emoji give 1 + 1 + 2 = 4. The input is assumed already
// valid.
long utf16_units(std::string_view text) {
  long units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;
    units += (c & 0xF8) == 0xF0 ? 2 : 1;
  }
  return units;
}

// An array owns one reference to each element, so deallocating it releases each of them once.
Elements::~Elements() {
  for (id item : items) release(item, "CFArray's deallocation");
}

// Each key and each value holds its own reference, released here.
Entries::~Entries() {
  for (auto& [key, value] : items) {
    release(key, "CFDictionary's deallocation");
    release(value, "CFDictionary's deallocation");
  }
}

const ValueClasses& value_classes() { return classes_of_values; }

id make_string(std::string text) {
  return make_object(classes_of_values.string, 0, std::make_unique<Text>(std::move(text)));
}

id make_number(double value) { return make_object(classes_of_values.number, 0, std::make_unique<Number>(value)); }

// Takes over the caller's references. make_array retains each item (count 1 becomes 2), the loop
// drops the caller's reference (back to 1, now held by the array), and the array itself goes to
// the current pool, which must exist.
id autoreleased_array(const std::vector<id>& items, std::string_view function) {
  const id array = make_array(items);
  for (id item : items) release(item, function);
  return autorelease(array);
}

// Each item gains a reference for the array; the caller's own references are untouched.
id make_array(const std::vector<id>& items) {
  for (id item : items) retain(item, "CFArrayCreate");
  return make_object(classes_of_values.array, 0, std::make_unique<Elements>(items));
}

id boolean_constant(bool value) { return value ? true_constant : false_constant; }

// Converts a simulated CoreFoundation value into a counted object at +1. Array elements are
// adopted recursively, and each element's +1 becomes the array's reference without a further
// retain. Booleans map to the two shared constants. UUID and accessibility values keep the CFRef
// itself inside a SimValue. Any other type ends the program.
id adopt(platform::CFRef value) {
  if (!value) return nullptr;
  platform::CFObject& object = *value.get();
  switch (object.type) {
    case platform::sim::kStringType: return make_string(std::get<std::string>(object.value));
    case platform::sim::kNumberType: return make_number(std::get<double>(object.value));
    case platform::sim::kBooleanType: return boolean_constant(std::get<bool>(object.value));
    case platform::sim::kArrayType: {
      std::vector<id> items;
      for (auto& element : std::get<std::vector<platform::CFRef>>(object.value))
        items.push_back(adopt(std::move(element)));
      const id array = make_object(classes_of_values.array, 0, std::make_unique<Elements>(items));
      return array;
    }
    case platform::sim::kUuidType:
      return make_object(classes_of_values.sim_value[0], 0, std::make_unique<SimValue>(std::move(value)));
    case platform::sim::kAxElementType:
      return make_object(classes_of_values.sim_value[1], 0, std::make_unique<SimValue>(std::move(value)));
    case platform::sim::kAxValueType:
      return make_object(classes_of_values.sim_value[2], 0, std::make_unique<SimValue>(std::move(value)));
    default: rule_broken("the simulation made a value the double has no type for: " + std::to_string(object.type));
  }
}

// The reference stays valid only while the string object is alive.
const std::string& text_of(const void* string, std::string_view function) {
  return payload_as<Text>(string, function).utf8;
}

namespace {

// Foundation's methods of the values, with Apple's x86-64 type encodings.
id string_with_utf8_string(id, SEL, const char* bytes) {
  if (bytes == nullptr) rule_broken("+[NSString stringWithUTF8String:]: NULL cString");
  // Bytes that are not valid UTF-8 give nil rather than a string. A valid string is autoreleased,
  // so a pool must be in place.
  if (!valid_utf8(bytes)) return nullptr;
  return autorelease(make_string(bytes));
}
// Points into the payload's storage, so it stays valid only while the string lives.
const char* utf8_string(id self, SEL) { return text_of(self, "-[NSString UTF8String]").c_str(); }

// Laid out as two 64-bit fields, matching the {_NSRange=QQ} argument in getObjects:range:'s
// encoding.
struct Range {
  unsigned long location;
  unsigned long length;
};
unsigned long array_count(id self, SEL) { return payload_as<Elements>(self, "-[NSArray count]").items.size(); }
void array_get_objects(id self, SEL, id* objects, Range range) {
  const auto& items = payload_as<Elements>(self, "-[NSArray getObjects:range:]").items;
  // Written as a subtraction so that a huge location plus length cannot wrap. With 3 items and {2,
  // 2}, 2 <= 3 but 2 > 3 - 2, so the range is refused.
  if (range.location > items.size() || range.length > items.size() - range.location) {
    rule_broken("-[NSArray getObjects:range:]: range {" + std::to_string(range.location) + ", " +
                std::to_string(range.length) + "} extends beyond bounds [0 .. " + std::to_string(items.size()) + "]");
  }
  for (unsigned long i = 0; i < range.length; ++i) objects[i] = items[range.location + i];
}

// Keys match by identity, or, when both are strings, by equal UTF-8 bytes. Any other kind of key
// matches only itself.
bool same_key(id a, id b) {
  if (a == b) return true;
  auto* ta = dynamic_cast<Text*>(payload_of(a));
  auto* tb = dynamic_cast<Text*>(payload_of(b));
  return ta != nullptr && tb != nullptr && ta->utf8 == tb->utf8;
}

// Linear search returning the first matching entry; the value is returned without a retain, and a
// missing key gives nil.
id dictionary_object_for_key(id self, SEL, id key) {
  for (const auto& [k, v] : payload_as<Entries>(self, "-[NSDictionary objectForKey:]").items) {
    if (same_key(k, key)) return v;
  }
  return nullptr;
}

unsigned int number_unsigned_int_value(id self, SEL) {
  const void* object = self;
  // Checked first because __NSCFBoolean is NSNumber's subclass and inherits this method, but
  // carries a Truth payload rather than a Number.
  if (auto* truth = dynamic_cast<Truth*>(payload_of(object))) return truth->value ? 1 : 0;
  // Truncated towards zero, then wrapped to 32 bits; what no 64-bit integer holds is 0.
  const double value = payload_as<Number>(object, "-[NSNumber unsignedIntValue]").value;
  // NaN and infinities fail this test and give 0. Otherwise, -1.5 truncates to -1 and wraps to
  // 4294967295, and 4294967301.0 becomes 5.
  if (!(std::fabs(value) < 9.2e18)) return 0;
  return static_cast<unsigned int>(static_cast<std::int64_t>(value));
}

}  // namespace

void start_values() {
  const Class root = root_class();
  auto& c = classes_of_values;
  // The pair given to define_class is the CFType that cf_type_of reports for instances.
  // __NSCFBoolean sits under NSNumber, so it inherits NSNumber's methods while keeping its own
  // type.
  c.string = define_class("NSString", root, {7, "CFString"});
  c.number = define_class("NSNumber", root, {22, "CFNumber"});
  c.boolean = define_class("__NSCFBoolean", c.number, {21, "CFBoolean"});
  c.array = define_class("NSArray", root, {19, "CFArray"});
  c.dictionary = define_class("NSDictionary", root, {18, "CFDictionary"});
  c.data = define_class("NSData", root, {20, "CFData"});
  c.sim_value[0] = define_class("__NSCFUUID", root, {31, "CFUUID"});
  c.sim_value[1] = define_class("__AXUIElement", root, {201, "AXUIElement"});
  c.sim_value[2] = define_class("__AXValue", root, {202, "AXValue"});
  define_class_method(c.string, "stringWithUTF8String:", reinterpret_cast<IMP>(&string_with_utf8_string),
                      "@24@0:8r*16");
  define_method(c.string, "UTF8String", reinterpret_cast<IMP>(&utf8_string), "r*16@0:8");
  define_method(c.array, "count", reinterpret_cast<IMP>(&array_count), "Q16@0:8");
  define_method(c.array, "getObjects:range:", reinterpret_cast<IMP>(&array_get_objects), "v40@0:8^@16{_NSRange=QQ}24");
  define_method(c.dictionary, "objectForKey:", reinterpret_cast<IMP>(&dictionary_object_for_key), "@24@0:8@16");
  define_method(c.number, "unsignedIntValue", reinterpret_cast<IMP>(&number_unsigned_int_value), "I16@0:8");
  // Shared objects ignore release and are skipped by the leak check, so these two constants are
  // never deallocated.
  true_constant = make_shared_object(c.boolean, std::make_unique<Truth>(true));
  false_constant = make_shared_object(c.boolean, std::make_unique<Truth>(false));
}

}  // namespace gorvath_kelvo::frameworks
