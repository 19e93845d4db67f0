#include "platform/preferences.h"

#include "platform/sim/core_foundation.h"

namespace gorvath_kelvo::platform {

CFRef cf_preferences_copy_app_value(std::string_view key, std::string_view application) {
  // The simulated user has no preferences but the Dock's edge.
  if (key != "orientation" || application != "com.apple.dock") return CFRef();
  return sim::World::current().with_state(
      [](const sim::World::State& state) { return sim::make_preference(state.dock.orientation); });
}

}  // namespace gorvath_kelvo::platform
