// The application's event loop and its end, and the system changes that the world's script
// makes and the application hears of.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/appkit.h"
#include "platform/runtime.h"
#include "platform/sim/appkit/application.h"
#include "platform/sim/world/leak_check.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/machinery.h"
#include "platform/sim/world/registry.h"

namespace gorvath_kelvo::platform {

namespace {

// The one application's event loop, as NSApp has one per process, and its delegate (not
// kept alive by the application, as the framework's delegates are not).
struct EventLoop {
  std::atomic<bool> stop{false};
  ObjcObject* delegate = nullptr;
};

EventLoop& event_loop() { return sim::immortal<EventLoop>(); }

// How long the event loop waits in one go when nothing is due; it then looks again.
constexpr std::chrono::hours kLongestWait{1};

}  // namespace

void application_run(ApplicationObject*) {
  auto& loop = event_loop();
  auto& world = sim::World::current();
  const auto stopped = [&] { return loop.stop.load(std::memory_order_acquire); };
  // Unlike a bare run loop, the event loop keeps waiting when it has nothing to serve.
  while (!stopped()) sim::run_loop_run_until(world.elapsed() + kLongestWait, stopped);
  loop.stop.store(false, std::memory_order_release);
}

void application_terminate(ApplicationObject*) {
  // The framework tells its delegate that the application is about to end, inside a pool of
  // its own, and then ends the process.
  if (ObjcObject* delegate = event_loop().delegate) {
    const Selector will_terminate = sel_register_name("applicationWillTerminate:");
    if (sim::responds_to(delegate, will_terminate)) {
      AutoreleasePool pool;
      sim::send(delegate, will_terminate, nullptr);
    }
  }
  // The last line: the world's threads and the program's may go on for a moment (the leak
  // check below takes a while), but nothing they do is logged after the end.
  sim::log_last(sim::World::current(), "terminate");
  // The framework ends the process with exit(0); ending it at once spares the world's and
  // the program's other threads from running into torn-down statics. The leak check that
  // exit would run runs first.
  std::fflush(nullptr);
  sim::check_leaks_before_ending();
  std::_Exit(0);
}

void application_set_delegate(ApplicationObject*, ObjcObject* delegate) { event_loop().delegate = delegate; }

namespace sim {

void World::stop_event_loop() {
  event_loop().stop.store(true, std::memory_order_release);
  perform_on_main_thread([] {});
}

void World::change_displays(std::vector<DisplayConfig> displays) {
  const auto moved = with_state([&](State& state) -> std::optional<DisplayId> {
    state.displays = std::move(displays);
    if (state.dock_display && display_with_id(state.displays, *state.dock_display) != nullptr) return std::nullopt;
    // The Dock's display went away: it shows at once on the first display there is.
    state.dock_display.reset();
    if (state.displays.empty()) return std::nullopt;
    state.dock_display = state.displays.front().id;
    return state.dock_display;
  });
  if (moved) log(*this, "dock", {{"display", *moved}});
  machinery().notify();
  post_notification(Center::Default, kApplicationDidChangeScreenParametersNotification);
}

void World::set_separate_spaces(bool on) {
  with_state([&](State& state) { state.separate_spaces = on; });
}

void World::set_accessibility(bool trusted) {
  with_state([&](State& state) { state.accessibility = trusted; });
}

void World::set_post_events(bool allowed) {
  with_state([&](State& state) { state.post_events = allowed; });
}

void World::set_orientation(PreferenceValue orientation) {
  // The Dock's edge follows the preference; it stays on its display.
  with_state([&](State& state) { state.dock.orientation = std::move(orientation); });
  machinery().notify();
}

void World::sleep() { post_notification(Center::Workspace, kWorkspaceWillSleepNotification); }

void World::wake() { post_notification(Center::Workspace, kWorkspaceDidWakeNotification); }

}  // namespace sim
}  // namespace gorvath_kelvo::platform
