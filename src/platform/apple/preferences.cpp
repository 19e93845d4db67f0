#include "platform/preferences.h"

#include "platform/apple/macos.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

CFRef cf_preferences_copy_app_value(std::string_view key, std::string_view application) {
  const apple::String key_string(key);
  const apple::String application_string(application);
  if (key_string.cf() == nullptr || application_string.cf() == nullptr) return CFRef();
  return CFRef(apple::as<CFObject*>(CFPreferencesCopyAppValue(key_string.cf(), application_string.cf())));
}

}  // namespace gorvath_kelvo::platform
