#include "platform/appkit.h"

#include <atomic>

#include "platform/sim/runtime.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct ApplicationObject {};

struct ActivityObject {
  std::string reason;
};

struct RunningApplicationObject {
  std::string bundle_identifier;
  ProcessId process = 0;
};

namespace {

using sim::world;

}  // namespace

ApplicationObject* shared_application() {
  // Asking for the application is the program's first step into the framework: the world
  // it runs in starts here at the latest.
  static_cast<void>(world());
  static ApplicationObject application;
  return &application;
}

bool screens_have_separate_spaces() {
  return world().with_state([](const sim::World::State& state) { return state.separate_spaces; });
}

void running_application_release(RunningApplicationObject* application) { delete application; }

void activity_release(ActivityObject* activity) { delete activity; }

Activity process_info_begin_activity(ActivityOptions options, std::string_view reason) {
  sim::autoreleased("NSProcessInfoActivity");
  const std::string_view kind =
      options == ActivityOptions::UserInitiatedAllowingIdleSystemSleep ? "user_initiated_allowing_idle_sleep" : "other";
  log(world(), "activity", {{"state", "begun"}, {"options", kind}, {"reason", reason}});
  return Activity(new ActivityObject{std::string(reason)});
}

void process_info_end_activity(ActivityObject* activity) {
  log(world(), "activity", {{"state", "ended"}, {"reason", activity->reason}});
}

std::vector<RunningApplication> running_applications_with_bundle_identifier(std::string_view bundle_identifier) {
  sim::autoreleased("NSArray");
  std::vector<RunningApplication> out;
  if (bundle_identifier != "com.apple.dock") return out;
  world().with_state([&](const sim::World::State& state) {
    if (state.dock.running) {
      out.emplace_back(new RunningApplicationObject{std::string(bundle_identifier), state.dock.pid});
    }
  });
  return out;
}

ProcessId running_application_process_identifier(const RunningApplicationObject* application) {
  return application->process;
}

bool running_application_is_terminated(const RunningApplicationObject* application) {
  // A Dock process ends for good; a relaunched Dock is another process.
  return world().with_state(
      [&](const sim::World::State& state) { return !(state.dock.running && state.dock.pid == application->process); });
}

}  // namespace gorvath_kelvo::platform
