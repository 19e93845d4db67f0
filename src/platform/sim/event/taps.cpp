#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/event.h"
#include "platform/posix.h"
#include "platform/posix/shared.h"
#include "platform/sim/event/event.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/machinery.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/registry.h"

namespace gorvath_kelvo::platform {

namespace sim {
struct TapSource;
struct Delivery;
}  // namespace sim

struct EventTapProxyObject {
  MachPortObject* tap = nullptr;
};

/// An event tap: a Mach port that the event system calls back through.
struct MachPortObject {
  std::atomic<long> references{1};
  EventTapLocation location = EventTapLocation::HID;
  EventTapOptions options = EventTapOptions::Default;
  EventMask mask = 0;
  EventTapCallback callback = nullptr;
  void* info = nullptr;
  EventTapProxyObject proxy;
  std::atomic<bool> valid{true};
  std::atomic<bool> enabled{false};
  /// Held while `valid` or `enabled` changes and the change is logged, so that the log's
  /// order of a tap's states is the order they took: a program enabling its tap while the
  /// system disables it is never logged the other way round.
  std::mutex state_mutex;
  /// Guards `sources` and `unserved`.
  std::mutex mutex;
  /// The run-loop sources made for the tap that still exist (each holds a reference to it).
  std::vector<sim::TapSource*> sources;
  /// What reached the tap while it had no run-loop source to wake: the next such source
  /// takes it over.
  std::vector<std::shared_ptr<sim::Delivery>> unserved;
};

namespace sim {

namespace {

// The taps of the process in the order events reach them. Weak: a tap leaves it when it is
// invalidated, at the latest when its last reference goes.
using TapRegistry = sim::Registry<MachPortObject>;

TapRegistry& registry() { return sim::immortal<TapRegistry>(); }

// Extension of the log's contract: `location`, where the tap sits ("hid", "session",
// "annotated_session").
std::string_view location_name(EventTapLocation location) {
  switch (location) {
    case EventTapLocation::HID: return "hid";
    case EventTapLocation::Session: return "session";
    case EventTapLocation::AnnotatedSession: return "annotated_session";
  }
  return "unknown";
}

void log_tap(const MachPortObject& tap, std::string_view state, std::string_view reason = {}) {
  LogFields fields{{"state", state}};
  if (!reason.empty()) fields.push_back({"reason", reason});
  fields.push_back({"location", location_name(tap.location)});
  auto& w = world();
  log(w, "tap", std::move(fields));
  w.machinery().notify();
}

}  // namespace

/// One event (or disabled notice) on its way to a tap's callback on the run loop's thread.
struct Delivery {
  enum class Phase { Queued, Running, Answered, Abandoned };

  Delivery(EventType type, const EventObject& event, bool notice) : type(type), event(event), notice(notice) {}

  /// Records the callback's answer (null: dropped), unless the sender has given up.
  void finish(const EventObject* result) {
    {
      std::lock_guard lock(mutex);
      if (phase == Phase::Abandoned) return;
      phase = Phase::Answered;
      dropped = result == nullptr;
      if (result != nullptr) answer = *result;
    }
    answered.notify_all();
  }

  const EventType type;
  /// The callback's own copy: it may change it, also after the sender gave up waiting.
  EventObject event;
  /// A disabled notice: nobody waits for the answer.
  const bool notice;

  std::mutex mutex;
  std::condition_variable answered;
  Phase phase = Phase::Queued;
  bool dropped = false;
  EventObject answer;
};

/// A tap's run-loop source. The run loop serving it polls its wake-up pipe and, when woken,
/// runs the queued callbacks on its own thread.
struct TapSource final : RunLoopSourceObject {
  explicit TapSource(MachPortObject* port) : tap(port) {
    sim::add_reference(port);
    int ends[2];
    if (posix::pipe_close_on_exec(ends, true) == 0) {
      wake_read = ends[0];
      wake_write = ends[1];
    }
    std::lock_guard lock(tap->mutex);
    tap->sources.push_back(this);
    // What waited for the tap to have a source that can be woken is this one's to serve.
    if (wake_write >= 0) {
      for (auto& delivery : std::exchange(tap->unserved, {})) enqueue(std::move(delivery));
    }
    count_event_object(+1);
  }

  ~TapSource() override {
    abandon_all();
    {
      std::lock_guard lock(tap->mutex);
      std::erase(tap->sources, this);
    }
    if (wake_read >= 0) ::close(wake_read);
    if (wake_write >= 0) ::close(wake_write);
    event_tap_release(tap);
    count_event_object(-1);
  }

  int watched_descriptor() override { return tap->valid.load(std::memory_order_acquire) ? wake_read : -1; }

  void descriptor_readable() override {
    platform::drain(wake_read);
    for (;;) {
      std::shared_ptr<Delivery> next;
      {
        std::lock_guard lock(mutex);
        if (queue.empty()) return;
        next = std::move(queue.front());
        queue.pop_front();
      }
      serve(*next);
    }
  }

  bool enqueue(std::shared_ptr<Delivery> delivery) {
    if (wake_write < 0) return false;
    {
      std::lock_guard lock(mutex);
      queue.push_back(std::move(delivery));
    }
    char byte = 0;
    [[maybe_unused]] auto ignored = ::write(wake_write, &byte, 1);
    return true;
  }

  /// Lets every waiting event go on as it is: the tap is gone from the event path.
  void abandon_all() {
    std::deque<std::shared_ptr<Delivery>> left;
    {
      std::lock_guard lock(mutex);
      left.swap(queue);
    }
    for (auto& delivery : left) delivery->finish(&delivery->event);
  }

  MachPortObject* const tap;
  int wake_read = -1;
  int wake_write = -1;
  std::mutex mutex;
  std::deque<std::shared_ptr<Delivery>> queue;

 private:
  void serve(Delivery& delivery) {
    {
      std::lock_guard lock(delivery.mutex);
      if (delivery.phase != Delivery::Phase::Queued) return;
      delivery.phase = Delivery::Phase::Running;
    }
    EventObject* result = &delivery.event;
    // A tap disabled or invalidated after the event was queued no longer sees it.
    const bool live =
        tap->valid.load(std::memory_order_acquire) && (delivery.notice || tap->enabled.load(std::memory_order_acquire));
    if (live) result = tap->callback(&tap->proxy, delivery.type, &delivery.event, tap->info);
    delivery.finish(result);
  }
};

namespace {

// Queues the delivery on the tap's first run-loop source, or keeps it with the tap until
// the tap has one.
void enqueue(MachPortObject* tap, const std::shared_ptr<Delivery>& delivery) {
  std::lock_guard lock(tap->mutex);
  for (auto* source : tap->sources) {
    if (source->enqueue(delivery)) return;
  }
  tap->unserved.push_back(delivery);
}

void disable(MachPortObject* tap, bool by_timeout) {
  {
    std::lock_guard state(tap->state_mutex);
    if (!tap->enabled.exchange(false, std::memory_order_acq_rel)) return;
    log_tap(*tap, "disabled", by_timeout ? "timeout" : "user_input");
  }
  const auto type = by_timeout ? EventType::TapDisabledByTimeout : EventType::TapDisabledByUserInput;
  enqueue(tap, std::make_shared<Delivery>(type, EventObject{}, true));
}

// The taps that an event of this type posted at `from` reaches now, each retained.
std::vector<MachPortObject*> reached_taps(EventType type, EventTapLocation from) {
  const auto bit = static_cast<std::uint32_t>(type) < 64 ? EventMask{1} << static_cast<std::uint32_t>(type) : 0;
  return registry().retain_each([&](const MachPortObject& tap) {
    return tap.location >= from && (tap.mask & bit) != 0 && tap.enabled.load(std::memory_order_acquire);
  });
}

}  // namespace

TapPassage pass_through_taps(EventObject& event, EventTapLocation from, std::chrono::milliseconds timeout) {
  TapPassage passage;
  auto taps = reached_taps(event.type, from);
  for (auto* tap : taps) {
    if (passage.dropped || !tap->enabled.load(std::memory_order_acquire)) continue;
    auto delivery = std::make_shared<Delivery>(event.type, event, false);
    // The event waits for the tap's callback, also while no run loop serves the tap (none
    // has its source yet, or the thread is busy elsewhere); a tap that keeps it waiting past
    // the timeout is disabled and the event goes on. A timeout of 0 waits for nobody.
    bool answered = false;
    if (timeout.count() > 0) {
      enqueue(tap, delivery);
      std::unique_lock lock(delivery->mutex);
      answered =
          delivery->answered.wait_for(lock, timeout, [&] { return delivery->phase == Delivery::Phase::Answered; });
      if (!answered) delivery->phase = Delivery::Phase::Abandoned;
    }
    if (!answered) {
      disable(tap, true);
      continue;
    }
    if (tap->options == EventTapOptions::ListenOnly) continue;
    if (delivery->dropped) {
      passage.dropped = true;
      continue;
    }
    if (!(delivery->answer.location == event.location)) passage.rewritten = true;
    event.location = delivery->answer.location;
    event.delta_x = delivery->answer.delta_x;
    event.delta_y = delivery->answer.delta_y;
  }
  for (auto* tap : taps) event_tap_release(tap);
  return passage;
}

std::size_t events_held_for(MachPortObject* tap) {
  std::lock_guard lock(tap->mutex);
  return tap->unserved.size();
}

void World::disable_taps(bool by_timeout) {
  for (auto* tap : registry().retain_each()) {
    disable(tap, by_timeout);
    event_tap_release(tap);
  }
}

int World::enabled_taps() const {
  auto& all = registry();
  std::lock_guard lock(all.mutex);
  int count = 0;
  for (auto* tap : all.objects) count += tap->enabled.load(std::memory_order_acquire) ? 1 : 0;
  return count;
}

}  // namespace sim

namespace {

// Takes the tap out of the event path for good: the registry, its sources' queues and the
// run loops those sources were added to. Gives false when it was already invalid.
bool invalidate(MachPortObject* tap) {
  {
    // From here on neither the program nor the system changes the tap's state: its next
    // and last line is "removed".
    std::lock_guard state(tap->state_mutex);
    if (!tap->valid.exchange(false, std::memory_order_acq_rel)) return false;
    tap->enabled.store(false, std::memory_order_release);
  }
  {
    auto& all = sim::registry();
    std::lock_guard lock(all.mutex);
    std::erase(all.objects, tap);
  }
  std::vector<sim::TapSource*> sources;
  std::vector<std::shared_ptr<sim::Delivery>> unserved;
  {
    std::lock_guard lock(tap->mutex);
    sources = sim::retain_each(tap->sources);
    unserved.swap(tap->unserved);
  }
  // Events waiting for a tap that is gone go on as they are.
  for (auto& delivery : unserved) delivery->finish(&delivery->event);
  for (auto* source : sources) {
    source->abandon_all();
    for (auto& loop : sim::run_loops_serving(source)) {
      run_loop_remove_source(loop.get(), source, RunLoopMode::Default);
      run_loop_remove_source(loop.get(), source, RunLoopMode::Common);
    }
    run_loop_source_release(source);
  }
  sim::log_tap(*tap, "removed");
  sim::world().with_state([](sim::World::State& state) {
    if (state.after_tap_removed) state.after_tap_removed(state);
  });
  return true;
}

}  // namespace

void event_tap_release(MachPortObject* port) {
  if (!sim::drop_reference(port)) return;
  // The system lets go of a tap whose last reference goes.
  invalidate(port);
  delete port;
  sim::count_event_object(-1);
}

EventTap event_tap_create(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
                          EventMask events, EventTapCallback callback, void* info) {
  // Only a process running as root may place a tap where HID events enter; any tap needs
  // Accessibility.
  const bool allowed = sim::world().with_state([location](const sim::World::State& s) {
    return s.accessibility && !s.faults.event_tap && (location != EventTapLocation::HID || s.hid_tap);
  });
  if (!allowed) return EventTap();
  auto* tap = new MachPortObject;
  tap->location = location;
  tap->options = options;
  tap->mask = events;
  tap->callback = callback;
  tap->info = info;
  tap->proxy.tap = tap;
  // A tap is enabled when it is made: it is in the event path from now on. Logged before
  // anything else can see it, so no line of it comes before its "enabled".
  std::lock_guard state(tap->state_mutex);
  tap->enabled.store(true, std::memory_order_release);
  sim::count_event_object(+1);
  {
    auto& all = sim::registry();
    std::lock_guard lock(all.mutex);
    // Ordered by location; at its location a head-inserted tap comes first, an appended one last.
    auto at = all.objects.begin();
    while (at != all.objects.end() && ((*at)->location < location ||
                                       (placement == EventTapPlacement::TailAppend && (*at)->location == location))) {
      ++at;
    }
    all.objects.insert(at, tap);
  }
  sim::log_tap(*tap, "enabled");
  return EventTap(tap);
}

void event_tap_enable(MachPortObject* tap, bool enable) {
  std::lock_guard state(tap->state_mutex);
  if (!tap->valid.load(std::memory_order_acquire)) return;
  if (tap->enabled.exchange(enable, std::memory_order_acq_rel) == enable) return;
  if (enable) {
    sim::log_tap(*tap, "enabled");
  } else {
    sim::log_tap(*tap, "disabled", "program");
  }
}

RunLoopSource mach_port_create_run_loop_source(MachPortObject* port, long) {
  if (!port->valid.load(std::memory_order_acquire)) return RunLoopSource();
  if (sim::world().with_state([](const sim::World::State& s) { return s.faults.tap_source; })) return RunLoopSource();
  auto* source = new sim::TapSource(port);
  if (source->wake_read < 0) {
    run_loop_source_release(source);
    return RunLoopSource();
  }
  return RunLoopSource(source);
}

void mach_port_invalidate(MachPortObject* port) { invalidate(port); }

}  // namespace gorvath_kelvo::platform
