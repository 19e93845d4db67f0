// The application as a login item: SMAppService's main-application service.

#include "platform/service_management.h"

#include "platform/sim/runtime.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct AppServiceObject {};

namespace {

std::string_view status_name(AppServiceStatus status) {
  for (const auto& [name, known] : sim::kLoginItemStatuses) {
    if (known == status) return name;
  }
  return "unknown";
}

bool registered(AppServiceStatus status) {
  return status == AppServiceStatus::Enabled || status == AppServiceStatus::RequiresApproval;
}

// One call of the program's, `register` or `unregister`: the status it leaves, logged as one
// step with the call, or the error it fails with (autoreleased, as the framework's NSError
// is) and the status unchanged.
bool call(AppServiceError* error, bool registering) {
  const std::string_view name = registering ? "register" : "unregister";
  auto& world = sim::World::current();
  std::optional<std::string> refused;
  world.with_state([&](sim::World::State& state) {
    auto& item = state.login_item;
    if (item.refusal) {
      refused = *item.refusal;
    } else if (registering && registered(item.status)) {
      refused = "The application is already registered.";
    } else if (!registering && !registered(item.status)) {
      refused = "The system can\u2019t find the specified job.";
    } else if (registering) {
      item.status = item.needs_approval ? AppServiceStatus::RequiresApproval : AppServiceStatus::Enabled;
    } else {
      item.status = AppServiceStatus::NotRegistered;
    }
    sim::log(world, "login_item", {{"by", name}, {"ok", !refused}, {"status", status_name(item.status)}});
  });
  if (!refused) return true;
  sim::autoreleased("NSError");
  if (error != nullptr) error->description = *refused;
  return false;
}

}  // namespace

AppServiceObject* app_service_main_app() {
  sim::autoreleased("SMAppService");
  static AppServiceObject service;
  return &service;
}

AppServiceStatus app_service_status(AppServiceObject*) {
  return sim::World::current().with_state([](const sim::World::State& state) { return state.login_item.status; });
}

bool app_service_register(AppServiceObject*, AppServiceError* error) { return call(error, true); }

bool app_service_unregister(AppServiceObject*, AppServiceError* error) { return call(error, false); }

void app_service_open_system_settings_login_items() { sim::log(sim::World::current(), "open_login_items"); }

namespace sim {

void World::set_login_item(AppServiceStatus status) {
  with_state([&](State& state) {
    state.login_item.status = status;
    log(*this, "login_item", {{"by", "user"}, {"status", status_name(status)}});
  });
}

}  // namespace sim

}  // namespace gorvath_kelvo::platform
