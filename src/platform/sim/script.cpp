#include <cmath>

#include "platform/sim/desktop.h"

namespace gorvath_kelvo::platform::sim {

namespace {

// Carries out one step of the script. This is the one place where a kind of step gets its
// effect in the world.
struct StepRunner {
  World& world;
  World::Machinery& machinery;
  std::size_t index;

  void operator()(const PointerStep& step) const {
    EventObject event;
    event.type = step.drag ? EventType::LeftMouseDragged : EventType::MouseMoved;
    event.location = step.at;
    event.delta_x = static_cast<std::int64_t>(std::llround(step.delta.x));
    event.delta_y = static_cast<std::int64_t>(std::llround(step.delta.y));
    deliver(world, event, EventTapLocation::HID, step.drag ? PointerBy::Drag : PointerBy::User);
  }

  void operator()(const DisableTapsStep& step) const { disable_all_taps(step.by_timeout); }

  void operator()(const SignalStep& step) const { signal_process(step.signal_number); }

  void operator()(const WaitForStep& step) const {
    std::function<bool()> done;
    if (step.dock) {
      done = [&] { return world.with_state([&](const World::State& s) { return s.dock_display == step.dock; }); };
    } else if (step.taps) {
      done = [&] { return enabled_taps() == *step.taps; };
    } else {
      done = [&] { return world.with_state([&](const World::State& s) { return s.pointer == *step.pointer; }); };
    }
    const auto deadline = world.elapsed() + std::chrono::milliseconds(step.timeout_ms);
    if (machinery.wait_until(deadline, done) || machinery.stopping()) return;
    nlohmann::ordered_json fields;
    fields["step"] = index;
    world.log("wait_timeout", std::move(fields));
  }

  // The menu, the display arrangement, the settings, sleep and wake, the Dock process and
  // the CPU load have no effect in the world yet: their steps pass without changing it.
  void operator()(const OpenMenuStep&) const {}
  void operator()(const ChooseStep&) const {}
  void operator()(const DisplaysStep&) const {}
  void operator()(const SeparateSpacesStep&) const {}
  void operator()(const AccessibilityStep&) const {}
  void operator()(const OrientationStep&) const {}
  void operator()(const SleepStep&) const {}
  void operator()(const DockStep&) const {}
  void operator()(const CpuStep&) const {}
};

}  // namespace

void World::Machinery::run_script(std::chrono::nanoseconds started) {
  // Each delay counts from the time the step before was due (the first from the script's
  // start), or from the end of its wait when it was a `wait_for`: a schedule that does not
  // drift with the time the steps themselves take.
  auto previous = started;
  for (std::size_t i = 0; i < script_.size(); ++i) {
    const Step& step = script_[i];
    const auto due = previous + std::chrono::milliseconds(step.delay_ms);
    if (step.delay_ms > 0) wait_until(due, {});
    if (stopping()) return;
    std::visit(StepRunner{world_, *this, i}, step.action);
    previous = std::holds_alternative<WaitForStep>(step.action) ? world_.elapsed() : due;
  }
}

}  // namespace gorvath_kelvo::platform::sim
