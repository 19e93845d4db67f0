// The world on its own: which world is current, its clock, the Dock's place and process.
// A member that works through one of the world's pieces (its log, its pictures, its
// threads, the process-exit sources) is defined beside that piece: the pieces read the
// world, so the world does not reach back into them.

#include "platform/sim/world/world.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/sim/world/live_objects.h"
#include "text/render.h"

namespace gorvath_kelvo::platform::sim {

namespace {

// The simulated operating system is one per process, like the real one.
std::mutex install_mutex;
std::unique_ptr<World> installed;
std::atomic<World*> current_world{nullptr};

// The world a process starts with when no test installed one: the desktop the environment
// names, its log, its script.
void start_from_environment() {
  std::lock_guard lock(install_mutex);
  if (current_world.load(std::memory_order_acquire) != nullptr) return;
  Scenario scenario = default_scenario();
  if (const char* path = std::getenv("GORVATH_KELVO_SIM_DESKTOP"); path != nullptr) {
    auto loaded = load_scenario_file(path);
    if (!loaded) {
      std::fprintf(stderr, "gorvath-kelvo: scenario %s: %s\n", text::quoted(path).c_str(), loaded.error().c_str());
      std::_Exit(2);
    }
    scenario = std::move(*loaded);
  }
  auto world = std::make_unique<World>(std::move(scenario));
  if (const char* path = std::getenv("GORVATH_KELVO_SIM_LOG"); path != nullptr) {
    if (auto opened = world->open_log(path); !opened) {
      std::fprintf(stderr, "gorvath-kelvo: log %s: %s\n", text::quoted(path).c_str(), opened.error().c_str());
      std::_Exit(2);
    }
  }
  if (const char* directory = std::getenv("GORVATH_KELVO_SIM_PICTURES"); directory != nullptr) {
    if (auto taken = world->take_pictures(directory); !taken) {
      std::fprintf(stderr, "gorvath-kelvo: pictures %s: %s\n", text::quoted(directory).c_str(), taken.error().c_str());
      std::_Exit(2);
    }
  }
  current_world.store(world.get(), std::memory_order_release);
  installed = std::move(world);
  installed->start_script();
}

}  // namespace

World& World::current() {
  if (World* world = current_world.load(std::memory_order_acquire)) return *world;
  start_from_environment();
  return *current_world.load(std::memory_order_acquire);
}

void World::install(std::unique_ptr<World> world) {
  std::lock_guard lock(install_mutex);
  current_world.store(world.get(), std::memory_order_release);
  installed = std::move(world);
}

std::chrono::nanoseconds World::elapsed() const {
  if (virtual_clock_.load(std::memory_order_acquire)) {
    return std::chrono::nanoseconds(virtual_now_.load(std::memory_order_acquire));
  }
  return std::chrono::steady_clock::now() - start_;
}

void World::use_virtual_clock() {
  virtual_now_.store(elapsed().count(), std::memory_order_release);
  virtual_clock_.store(true, std::memory_order_release);
}

bool World::virtual_clock() const { return virtual_clock_.load(std::memory_order_acquire); }

void World::sleep_for(std::chrono::nanoseconds duration) {
  if (virtual_clock()) {
    advance(duration);
    return;
  }
  std::this_thread::sleep_for(duration);
}

World::DockEdge World::dock_edge(const PreferenceValue& orientation) {
  if (const auto* text = std::get_if<std::string>(&orientation)) {
    if (*text == "left") return DockEdge::Left;
    if (*text == "right") return DockEdge::Right;
  }
  return DockEdge::Bottom;
}

const DisplayConfig* display_with_id(const std::vector<DisplayConfig>& displays, DisplayId id) {
  for (const auto& d : displays) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

std::optional<Rect> World::tile_list_frame(const State& state) {
  if (!state.dock_display) return std::nullopt;
  const DisplayConfig* display = display_with_id(state.displays, *state.dock_display);
  if (display == nullptr) return std::nullopt;
  const Rect& b = display->bounds;
  const double length = state.dock.tile_length;
  const double thickness = state.dock.tile_thickness;
  switch (dock_edge(state.dock.orientation)) {
    case DockEdge::Left: return Rect{b.x, b.y + (b.height - length) / 2, thickness, length};
    case DockEdge::Right: return Rect{b.x + b.width - thickness, b.y + (b.height - length) / 2, thickness, length};
    case DockEdge::Bottom: break;
  }
  return Rect{b.x + (b.width - length) / 2, b.y + b.height - thickness, length, thickness};
}

bool World::process_running(ProcessId process) const {
  if (process == static_cast<ProcessId>(::getpid())) return true;
  return with_state([&](const State& state) { return state.dock.running && state.dock.pid == process; });
}

void World::dock_launch() {
  with_state([](State& state) {
    if (state.dock.running) return;
    // Every new Dock process gets the next process id.
    ++state.dock.pid;
    state.dock.running = true;
  });
}

void World::dock_restart() {
  dock_quit();
  dock_launch();
}

LiveObjects live_objects() { return {live_cf_objects(), live_event_objects(), live_objc_objects(), live_images()}; }

}  // namespace gorvath_kelvo::platform::sim
