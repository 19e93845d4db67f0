#include "platform/sim/world.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/sim/core_foundation.h"
#include "platform/sim/desktop.h"
#include "platform/sim/appkit/images.h"
#include "platform/sim/log_writer.h"
#include "platform/sim/runtime.h"
#include "platform/sim/pictures.h"
#include "platform/sim/run_loop/run_loop.h"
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
      std::fprintf(stderr, "gorvath-kelvo: pictures %s: %s\n", text::quoted(directory).c_str(),
                   taken.error().c_str());
      std::_Exit(2);
    }
  }
  current_world.store(world.get(), std::memory_order_release);
  installed = std::move(world);
  installed->start_script();
}

}  // namespace

World::World(Scenario scenario) : start_(std::chrono::steady_clock::now()), log_(std::make_unique<Log>()) {
  static_cast<Desktop&>(state_) = std::move(static_cast<Desktop&>(scenario));
  if (state_.dock.display) {
    state_.dock_display = state_.dock.display;
  } else if (!state_.displays.empty()) {
    state_.dock_display = state_.displays.front().id;
  }
  machinery_ = std::make_unique<Machinery>(*this, std::move(scenario.script));
}

World::~World() {
  // Its threads use the whole world: they end before anything else goes.
  machinery_->stop();
  machinery_.reset();
}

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

Status World::open_log(const std::string& path) { return log_->open(path); }

Status World::take_pictures(const std::string& directory) {
  auto pictures = Pictures::open(directory);
  if (!pictures) return fail(pictures.error());
  pictures_ = std::move(*pictures);
  return {};
}

void World::keep_log() { log_->keep(); }

std::vector<std::string> World::log_lines() const { return log_->lines(); }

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

void World::advance(std::chrono::nanoseconds by) {
  if (by.count() > 0) virtual_now_.fetch_add(by.count(), std::memory_order_acq_rel);
  // What fell due meanwhile happens now, and the world's waits look at the new time.
  settle();
  machinery_->notify();
}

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

std::optional<Rect> World::tile_list_frame(const State& state) {
  if (!state.dock_display) return std::nullopt;
  const DisplayConfig* display = nullptr;
  for (const auto& d : state.displays) {
    if (d.id == *state.dock_display) {
      display = &d;
      break;
    }
  }
  if (display == nullptr) return std::nullopt;
  const Rect& b = display->bounds;
  const double length = state.dock.tile_length;
  const double thickness = state.dock.tile_thickness;
  switch (dock_edge(state.dock.orientation)) {
    case DockEdge::Left:
      return Rect{b.x, b.y + (b.height - length) / 2, thickness, length};
    case DockEdge::Right:
      return Rect{b.x + b.width - thickness, b.y + (b.height - length) / 2, thickness, length};
    case DockEdge::Bottom:
      break;
  }
  return Rect{b.x + (b.width - length) / 2, b.y + b.height - thickness, length, thickness};
}

bool World::process_running(ProcessId process) const {
  if (process == static_cast<ProcessId>(::getpid())) return true;
  return with_state([&](const State& state) { return state.dock.running && state.dock.pid == process; });
}

void World::dock_quit() {
  auto exited = with_state([](State& state) -> std::optional<ProcessId> {
    if (!state.dock.running) return std::nullopt;
    state.dock.running = false;
    return state.dock.pid;
  });
  if (exited) process_exited(*exited);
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


LiveObjects live_objects() {
  return {live_cf_objects(), live_event_objects(), live_objc_objects(), live_images()};
}

}  // namespace gorvath_kelvo::platform::sim
