#include <cmath>

#include "platform/appkit.h"
#include "platform/sim/core_foundation.h"
#include "platform/sim/runtime.h"

namespace gorvath_kelvo::platform {

struct ScreenObject {
  sim::PreferenceValue number;
  std::string name;
};

void screen_release(ScreenObject* screen) { delete screen; }

std::vector<ScreenRef> screen_screens() {
  sim::autoreleased("NSArray");
  std::vector<ScreenRef> screens;
  sim::World::current().with_state([&](const sim::World::State& state) {
    for (const auto& d : state.displays) {
      if (d.screen) {
        screens.emplace_back(new ScreenObject{d.screen_number.value_or(static_cast<double>(d.id)), d.name});
      }
    }
  });
  return screens;
}

CFRef screen_device_description_value(const ScreenObject* screen, std::string_view key) {
  if (key != "NSScreenNumber") return CFRef();
  return sim::make_preference(screen->number);
}

std::string screen_localized_name(const ScreenObject* screen) {
  // UTF8String's bytes live in an autoreleased buffer.
  sim::autoreleased("NSString");
  return screen->name;
}

bool ns_object_is_number(const CFObject* value) {
  return value->type == sim::kNumberType || value->type == sim::kBooleanType;
}

std::uint32_t ns_number_unsigned_int_value(const CFObject* number) {
  if (const auto* d = std::get_if<double>(&number->value)) {
    // As NSNumber does: truncated towards zero, then wrapped to 32 bits.
    if (!(std::fabs(*d) < 9.2e18)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(*d));
  }
  if (const auto* b = std::get_if<bool>(&number->value)) return *b ? 1u : 0u;
  return 0;
}

}  // namespace gorvath_kelvo::platform
