#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/appkit.h"
#include "platform/sim/posix.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/machinery.h"

namespace gorvath_kelvo::platform::sim {

namespace {

// Carries out one step of the script. This is the one place where a kind of step gets its
// effect in the world.
struct StepRunner {
  World& world;
  World::Machinery& machinery;
  std::size_t index;

  void operator()(const PauseStep&) const {}

  void operator()(const PointerStep& step) const { world.move_pointer(step.at, step.delta, step.drag); }

  void operator()(const DisableTapsStep& step) const { world.disable_taps(step.by_timeout); }

  void operator()(const SignalStep& step) const { signal_process(step.signal_number); }

  // The system asks the application to end (logging out, a quit sent by another program):
  // `terminate:` on the main thread, as the framework's own request arrives.
  void operator()(const TerminateStep&) const {
    on_main_thread([] { application_terminate(shared_application()); });
  }

  void operator()(const WaitForStep& step) const {
    std::function<bool()> done;
    if (step.dock) {
      done = [&] { return world.with_state([&](const World::State& s) { return s.dock_display == step.dock; }); };
    } else if (step.taps) {
      done = [&] { return world.enabled_taps() == *step.taps; };
    } else if (step.status_item) {
      done = [] { return has_status_item(); };
    } else {
      done = [&] { return world.with_state([&](const World::State& s) { return s.pointer == *step.pointer; }); };
    }
    const auto deadline = world.elapsed() + std::chrono::milliseconds(step.timeout_ms);
    if (machinery.wait_until(deadline, done) || machinery.stopping()) return;
    log(world, "wait_timeout", {{"step", index}});
  }

  void operator()(const OpenMenuStep& step) const {
    on_main_thread([held = step.held] { World::current().open_menu(held); });
  }
  void operator()(const ChooseStep& step) const {
    on_main_thread([title = step.title] { World::current().choose(title); });
  }

  void operator()(const DisplaysStep& step) const { world.change_displays(step.displays); }
  void operator()(const SeparateSpacesStep& step) const { world.set_separate_spaces(step.on); }
  void operator()(const AccessibilityStep& step) const { world.set_accessibility(step.trusted); }
  void operator()(const PostEventsStep& step) const { world.set_post_events(step.allowed); }
  void operator()(const LoginItemStep& step) const { world.set_login_item(step.status); }
  void operator()(const OrientationStep& step) const { world.set_orientation(step.value); }

  void operator()(const SleepStep& step) const {
    if (step.sleep) {
      world.sleep();
    } else {
      world.wake();
    }
  }

  void operator()(const DockStep& step) const {
    switch (step.action) {
      case DockStep::Action::Restart: world.dock_restart(); break;
      case DockStep::Action::Quit: world.dock_quit(); break;
      case DockStep::Action::Launch: world.dock_launch(); break;
    }
  }

  void operator()(const CpuStep& step) const { world.set_cpu_load(step.load); }

  // The user's clicks arrive on the program's main thread, from its main run loop: the
  // step runs there, and the script goes on once it has returned (or the world stops).
  // The work runs in the world current by then.
  void on_main_thread(std::function<void()> work) const {
    struct Completion {
      std::mutex mutex;
      std::condition_variable done_changed;
      bool done = false;
    };
    auto completion = std::make_shared<Completion>();
    perform_on_main_thread([completion, work = std::move(work)] {
      work();
      std::lock_guard lock(completion->mutex);
      completion->done = true;
      completion->done_changed.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    while (!completion->done && !machinery.stopping()) {
      // Looks at the world's end now and then; the main thread's answer wakes it at once.
      completion->done_changed.wait_for(lock, std::chrono::milliseconds(100));
    }
  }
};

}  // namespace

void World::Machinery::run_script(std::chrono::nanoseconds started) {
  // Each delay counts from the time the step before was due (the first from the script's
  // start), or from the end of its wait when it waited (a `wait_for`, or a menu step
  // waiting for the main thread): a schedule that does not drift with the time the steps
  // themselves take.
  auto previous = started;
  for (std::size_t i = 0; i < script_.size(); ++i) {
    const Step& step = script_[i];
    const auto due = previous + std::chrono::milliseconds(step.delay_ms);
    if (step.delay_ms > 0) wait_until(due, {});
    if (stopping()) return;
    std::visit(StepRunner{world_, *this, i}, step.action);
    const bool waited = std::holds_alternative<WaitForStep>(step.action) ||
                        std::holds_alternative<OpenMenuStep>(step.action) ||
                        std::holds_alternative<ChooseStep>(step.action);
    previous = waited ? world_.elapsed() : due;
  }
}

}  // namespace gorvath_kelvo::platform::sim
