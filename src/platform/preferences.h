#pragma once

// Platform: CFPreferences (another application's preferences).

#include <string_view>

#include "platform/core_foundation.h"

namespace gorvath_kelvo::platform {

/// CFPreferencesCopyAppValue: the current user's value of `key` in the preferences of the
/// application `application` (owned by the caller), or an empty reference when the key is
/// absent. The key and application strings are made and released inside.
CFRef cf_preferences_copy_app_value(std::string_view key, std::string_view application);

}  // namespace gorvath_kelvo::platform
