#include "lock/hold.h"

#include <chrono>
#include <string>

#include "dock/observation.h"
#include "lock/constrain.h"
#include "lock/tap.h"
#include "platform/appkit.h"

namespace gorvath_kelvo::lock {

namespace {

using platform::EventType;

// How long the Dock has to answer each message of the check of where it is, once the tap is
// up. The tap sits in the event path from its creation, and its run loop does not serve it
// until the check is done: every pointer movement of the system waits that long. The system
// disables a tap that keeps events waiting too long (its documentation gives no figure; the
// simulated desktop allows a second); the check's three messages stay below that.
constexpr std::chrono::milliseconds kCheckLimit{300};

// How the tap wrapper ended.
enum class TapEnd {
  Ran,       ///< the body ran; its result stands
  NoTap,     ///< the system refused the tap
  NoSource,  ///< the system gave no run-loop source for the tap
};

struct Wrapped {
  TapEnd end = TapEnd::Ran;
  Status result;
};

// Creates the tap with `record` (which outlives it) at the first place the system gives one,
// adds its source to the record's run loop, enables it, runs `body` and tears down in the
// reverse order: the tap disabled, its source taken out of the run loop and released, the tap
// invalidated and released.
template <class Body>
Wrapped with_event_tap(std::span<const EventType> types, TapRecord& record, Body&& body) {
  platform::EventMask mask = 0;
  for (EventType type : types) mask |= platform::EventMask{1} << static_cast<std::uint32_t>(type);
  platform::EventTap tap;
  for (const platform::EventTapLocation location : kTapLocations) {
    tap = platform::event_tap_create(location, platform::EventTapPlacement::HeadInsert,
                                     platform::EventTapOptions::Default, mask, tap_callback, &record);
    if (tap) break;
  }
  if (!tap) return {TapEnd::NoTap, {}};
  platform::RunLoopSource source = platform::mach_port_create_run_loop_source(tap.get(), 0);
  if (!source) {
    platform::event_tap_enable(tap.get(), false);
    platform::mach_port_invalidate(tap.get());
    return {TapEnd::NoSource, {}};
  }
  platform::run_loop_add_source(record.run_loop, source.get(), platform::RunLoopMode::Common);
  platform::event_tap_enable(tap.get(), true);

  Status result = body();

  platform::event_tap_enable(tap.get(), false);
  platform::run_loop_remove_source(record.run_loop, source.get(), platform::RunLoopMode::Common);
  source.reset();
  platform::mach_port_invalidate(tap.get());
  return {TapEnd::Ran, std::move(result)};
}

// The release descriptor's callout: stops the holding thread's run loop (and is not enabled
// again).
void stop_loop(platform::FileDescriptorObject*, unsigned long, void*) {
  platform::run_loop_stop(platform::run_loop_get_current());
}

}  // namespace

platform::EventObject* tap_callback(platform::EventTapProxyObject*, EventType type, platform::EventObject* event,
                                    void* info) {
  // The hold's run loop runs for as long as the pin: whatever a call here autoreleases goes
  // with the event, not with the hold.
  const platform::AutoreleasePool pool;
  auto& record = *static_cast<TapRecord*>(info);
  if (type == EventType::TapDisabledByTimeout || type == EventType::TapDisabledByUserInput) {
    *record.disabled = true;
    platform::run_loop_stop(record.run_loop);
    return event;
  }
  if (auto replacement = record.constraint.apply(platform::event_get_location(event))) {
    platform::event_set_location(event, *replacement);
  }
  return event;
}

Outcome hold_until(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                   const std::atomic<bool>& stop, platform::Descriptor release,
                   const std::function<void()>& on_active,
                   const std::function<void(const Status&)>& on_ended) {
  platform::FileDescriptor object = platform::file_descriptor_create(release.get(), false, stop_loop, nullptr);
  if (!object) return Outcome::failure(kCannotMonitor);
  platform::RunLoopSource source = platform::file_descriptor_create_run_loop_source(object.get(), 0);
  if (!source) {
    object.reset();
    return Outcome::failure(kCannotAttach);
  }
  platform::RunLoopObject* run_loop = platform::run_loop_get_current();
  platform::run_loop_add_source(run_loop, source.get(), platform::RunLoopMode::Default);
  platform::file_descriptor_enable_callbacks(object.get(), platform::kFileDescriptorReadCallBack);

  bool disabled = false;
  TapRecord record{Constraint(screens, locked, edge), &disabled, run_loop};
  Wrapped wrapped = with_event_tap(kTappedTypes, record, [&]() -> Status {
    if (stop.load()) return fail(kLockCancelled);
    auto observed = dock::observed_display(screens, dock::Bound{.per_message = kCheckLimit, .stop = &stop});
    // A stop that came while the Dock was asked ends the check as it would have kept the
    // hold from starting.
    if (!observed) return fail(stop.load() ? kLockCancelled : observed.error());
    if (*observed != locked) return fail(kDockMovedFirst);
    on_active();
    platform::run_loop_run();
    Status held = disabled ? fail(kTapDisabled) : Status{};
    if (on_ended) on_ended(held);
    return held;
  });

  platform::run_loop_remove_source(run_loop, source.get(), platform::RunLoopMode::Default);
  platform::file_descriptor_invalidate(object.get());
  source.reset();
  object.reset();
  release.reset();
  switch (wrapped.end) {
    case TapEnd::NoTap:
      return Outcome::failure(kTapRefused);
    case TapEnd::NoSource:
      return Outcome::abnormal(std::string(kNoTapSource));
    case TapEnd::Ran:
      break;
  }
  return Outcome::from(std::move(wrapped.result));
}

}  // namespace gorvath_kelvo::lock
