// The accessibility API (HIServices): trust, and the Dock's elements and values over the
// simulated desktop's.

#include <cmath>
#include <cstring>
#include <string>

#include "platform/accessibility.h"
#include "platform/frameworks/objects.h"
#include "platform/frameworks/values.h"
#include "platform/sim/core_foundation.h"

using namespace gorvath_kelvo;
using namespace gorvath_kelvo::frameworks;

namespace {
// Unwraps a SimValue payload and checks its CF type id against the one the caller expects. A
// mismatch is reported with the calling function's name and the object's class name. The pointer
// it returns is borrowed from the payload and is not owned by the caller.
const platform::CFObject* sim_value(const void* object, platform::CFTypeId type, std::string_view function) {
  const platform::CFObject* value = payload_as<SimValue>(object, function).value.get();
  if (value->type != type)
    rule_broken(std::string(function) + ": " + class_name_of(object) + " is the wrong kind of value");
  return value;
}
}  // namespace

extern "C" {

// Stays null until start_accessibility fills it with a shared string object, so a program that
// reads it before then sees null.
const void* kAXTrustedCheckOptionPrompt = nullptr;

Boolean AXIsProcessTrusted(void) { return platform::ax_is_process_trusted() ? 1 : 0; }

// Keys are matched by their text, and any other key is ignored. If the prompt key appears more
// than once, the last entry decides. Null options, or no prompt key, mean no prompt.
Boolean AXIsProcessTrustedWithOptions(CFTypeRef options) {
  bool prompt = false;
  if (options != nullptr) {
    for (const auto& [key, value] : payload_as<Entries>(options, "AXIsProcessTrustedWithOptions").items) {
      if (text_of(key, "AXIsProcessTrustedWithOptions") != "AXTrustedCheckOptionPrompt") continue;
      // The value must be a Truth payload; any other kind is reported by payload_as under this
      // label.
      prompt = payload_as<Truth>(value, "AXIsProcessTrustedWithOptions (the prompt option's value)").value;
    }
  }
  return platform::ax_is_process_trusted_with_prompt_option(prompt) ? 1 : 0;
}

CFTypeRef AXUIElementCreateApplication(int pid) { return adopt(platform::ax_ui_element_create_application(pid)); }

AXError AXUIElementCopyAttributeValue(CFTypeRef element, CFTypeRef attribute, CFTypeRef* value) {
  // A null out-pointer is reported before the simulation is consulted.
  if (value == nullptr) rule_broken("AXUIElementCopyAttributeValue: value is NULL");
  platform::CFRef copied;
  const AXError error = platform::ax_ui_element_copy_attribute_value(
      sim_value(element, platform::sim::kAxElementType, "AXUIElementCopyAttributeValue"),
      text_of(attribute, "AXUIElementCopyAttributeValue"), copied);
  // On a nonzero error *value is left as it was. On success the copied reference is adopted, so
  // the caller owns the result.
  if (error == 0) *value = adopt(std::move(copied));
  return error;
}

// For example, 0 and 0.5 pass, while 5000, 1e-5, a negative value, NaN and infinity are all
// reported.
AXError AXUIElementSetMessagingTimeout(CFTypeRef element, float timeoutInSeconds) {
  // Seconds, as a float: zero restores the default; a double's bits read as a float land
  // far from any timeout a program sets.
  if (!std::isfinite(timeoutInSeconds) || timeoutInSeconds < 0 || timeoutInSeconds > 3600 ||
      (timeoutInSeconds != 0 && timeoutInSeconds < 1e-4F)) {
    rule_broken("AXUIElementSetMessagingTimeout: implausible timeout " + std::to_string(timeoutInSeconds) +
                " s: a float of the wrong width?");
  }
  return platform::ax_ui_element_set_messaging_timeout(
      sim_value(element, platform::sim::kAxElementType, "AXUIElementSetMessagingTimeout"), timeoutInSeconds);
}

CFTypeID AXValueGetTypeID(void) { return platform::ax_value_type_id(); }

// valuePtr must have room for a CGRect. When the value holds no rectangle, the function returns 0
// and writes nothing.
Boolean AXValueGetValue(CFTypeRef value, AXValueType theType, void* valuePtr) {
  if (theType != kAXValueCGRectType) rule_broken("AXValueGetValue: only kAXValueCGRectType is modelled");
  const auto rect = platform::ax_value_get_rect(sim_value(value, platform::sim::kAxValueType, "AXValueGetValue"));
  if (!rect) return 0;
  // The simulation's origin x and y become the CGRect origin, and its width and height become the
  // size.
  const CGRect result{{rect->x, rect->y}, {rect->width, rect->height}};
  std::memcpy(valuePtr, &result, sizeof result);
  return 1;
}

}  // extern "C"

namespace gorvath_kelvo::frameworks {
// Must run before a program reads kAXTrustedCheckOptionPrompt or passes it as a dictionary key.
void start_accessibility() {
  kAXTrustedCheckOptionPrompt =
      make_shared_object(value_classes().string, std::make_unique<Text>("AXTrustedCheckOptionPrompt"));
}
}  // namespace gorvath_kelvo::frameworks
