#pragma once

// Platform: ServiceManagement, the application as a login item (SMAppService, macOS 13): the
// system opens a registered application when the user logs in, once the user has allowed it
// in System Settings → General → Login Items where the system asks for that.

#include <string>

namespace gorvath_kelvo::platform {

/// A service of the application's bundle that the system can start (SMAppService).
struct AppServiceObject;

/// SMAppService mainAppService: the application itself as a login item. Not the caller's
/// (the framework keeps it); call inside an AutoreleasePool, on the main thread.
AppServiceObject* app_service_main_app();

/// What the system knows of a service, numbered as SMAppServiceStatus numbers it.
enum class AppServiceStatus : long {
  NotRegistered = 0,     ///< never registered, or unregistered
  Enabled = 1,           ///< registered and allowed to run
  RequiresApproval = 2,  ///< registered, but the user has yet to allow it (or took it back)
  NotFound = 3,          ///< the framework could not find the service
};

/// status.
AppServiceStatus app_service_status(AppServiceObject* service);

/// Why registering or unregistering failed: the NSError's localized description.
struct AppServiceError {
  std::string description;
};

/// registerAndReturnError:: whether the service is now registered; on failure `error` (when
/// given) says why. For the main application, it opens at the user's next logins (once
/// allowed, when the status is then `RequiresApproval`).
bool app_service_register(AppServiceObject* service, AppServiceError* error);

/// unregisterAndReturnError:: whether the service is no longer registered; on failure
/// `error` (when given) says why. A running application goes on running.
bool app_service_unregister(AppServiceObject* service, AppServiceError* error);

/// +[SMAppService openSystemSettingsLoginItems]: opens System Settings at Login Items.
void app_service_open_system_settings_login_items();

}  // namespace gorvath_kelvo::platform
