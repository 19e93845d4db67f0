#include "platform/appkit.h"

#include <atomic>

#include "platform/sim/world.h"

namespace gorvath_kelvo::platform {

struct ApplicationObject {};

struct RunningApplicationObject {
  std::string bundle_identifier;
  ProcessId process = 0;
};

namespace {

using sim::world;

}  // namespace

AutoreleasePool::AutoreleasePool() : pool_(nullptr) {}
AutoreleasePool::~AutoreleasePool() = default;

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

std::vector<RunningApplication> running_applications_with_bundle_identifier(std::string_view bundle_identifier) {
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
  return world().with_state([&](const sim::World::State& state) {
    return !(state.dock.running && state.dock.pid == application->process);
  });
}

}  // namespace gorvath_kelvo::platform
