// The mover's own work per step on the simulated desktop, apart from its 30 ms pause: reading
// the pointer, posting one event (through no tap, and through the hold's tap served by a run
// loop on another thread), and observing the Dock.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "dock/observation.h"
#include "layout/active_displays.h"
#include "lock/tap.h"
#include "movement/move.h"
#include "platform/event.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::movement {
namespace {

using platform::sim::World;

// The default desktop, with a Dock that never follows so that posts change nothing but
// the pointer.
std::vector<layout::Screen> install_desktop() {
  auto scenario = platform::sim::default_scenario();
  scenario.dock.follows = false;
  World::install(std::make_unique<World>(std::move(scenario)));
  return layout::screens_from_ids(*layout::active_display_ids());
}

void BM_ReadPointer(benchmark::State& state) {
  install_desktop();
  platform::EventSource source = platform::event_source_create(platform::EventSourceState::HIDSystem);
  for (auto _ : state) benchmark::DoNotOptimize(read_pointer(source.get()));
}
BENCHMARK(BM_ReadPointer);

// One step's event: made, given its deltas, posted at the HID tap and released.
void post_step(platform::EventSourceObject* source, const StepEvent& step) {
  platform::Event event = platform::event_create_mouse_event(source, platform::EventType::MouseMoved, step.position,
                                                             platform::MouseButton::Left);
  platform::event_set_integer_value_field(event.get(), platform::EventField::MouseEventDeltaX, step.delta_x);
  platform::event_set_integer_value_field(event.get(), platform::EventField::MouseEventDeltaY, step.delta_y);
  platform::event_post(platform::EventTapLocation::HID, event.get());
}

void BM_PostEventNoTap(benchmark::State& state) {
  const auto screens = install_desktop();
  platform::EventSource source = platform::event_source_create(platform::EventSourceState::HIDSystem);
  const StepEvent step = step_event(screens[1].bounds, layout::Edge::Bottom, 4);
  for (auto _ : state) post_step(source.get(), step);
}
BENCHMARK(BM_PostEventNoTap);

// The hold's tap on a thread of its own that runs its run loop, as the menu's pin worker does.
class TapThread {
 public:
  explicit TapThread(const std::vector<layout::Screen>& screens) : screens_(screens) {
    thread_ = std::thread([this] {
      platform::RunLoopObject* loop = platform::run_loop_get_current();
      record_ = {screens_, 1, layout::Edge::Bottom, &disabled_, loop};
      tap_ = platform::event_tap_create(platform::EventTapLocation::HID, platform::EventTapPlacement::HeadInsert,
                                        platform::EventTapOptions::Default, platform::EventMask{1} << 5,
                                        lock::tap_callback, &record_);
      source_ = platform::mach_port_create_run_loop_source(tap_.get(), 0);
      platform::run_loop_add_source(loop, source_.get(), platform::RunLoopMode::Common);
      platform::event_tap_enable(tap_.get(), true);
      loop_.store(loop);
      platform::sim::run_loop_run_until(std::chrono::hours(24), [this] { return quit_.load(); });
      source_.reset();
      platform::mach_port_invalidate(tap_.get());
      tap_.reset();
    });
    while (loop_.load() == nullptr) std::this_thread::yield();
  }
  ~TapThread() {
    // A loop that is not running yet sees `quit_` before it waits.
    quit_ = true;
    platform::run_loop_stop(loop_.load());
    thread_.join();
  }

 private:
  std::vector<layout::Screen> screens_;
  lock::TapRecord record_;
  bool disabled_ = false;
  platform::EventTap tap_;
  platform::RunLoopSource source_;
  std::atomic<platform::RunLoopObject*> loop_{nullptr};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

void BM_PostEventThroughTheHoldsTap(benchmark::State& state) {
  const auto screens = install_desktop();
  TapThread tap(screens);
  platform::EventSource source = platform::event_source_create(platform::EventSourceState::HIDSystem);
  // A push at display 2's Dock edge while display 1 is held: the tap rewrites it.
  const StepEvent step = step_event(screens[1].bounds, layout::Edge::Bottom, 4);
  for (auto _ : state) post_step(source.get(), step);
}
BENCHMARK(BM_PostEventThroughTheHoldsTap)->UseRealTime();

void BM_ObserveDock(benchmark::State& state) {
  const auto screens = install_desktop();
  for (auto _ : state) benchmark::DoNotOptimize(dock::observed_display(screens));
}
BENCHMARK(BM_ObserveDock);

// Everything a step does but its pause: read, make, post, release, observe.
void BM_WholeStepWithoutPause(benchmark::State& state) {
  const auto screens = install_desktop();
  platform::EventSource source = platform::event_source_create(platform::EventSourceState::HIDSystem);
  const StepEvent step = step_event(screens[1].bounds, layout::Edge::Bottom, 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_pointer(source.get()));
    post_step(source.get(), step);
    benchmark::DoNotOptimize(dock::observed_display(screens));
  }
}
BENCHMARK(BM_WholeStepWithoutPause);

}  // namespace
}  // namespace gorvath_kelvo::movement
