#include "lock/hold.h"

#include <chrono>
#include <string>
#include <utility>

#include "dock/observation.h"
#include "lock/release.h"
#include "lock/tap.h"

namespace gorvath_kelvo::lock {

namespace {

// How long the Dock has to answer each message of the check of where it is, once the tap is
// up. The tap sits in the event path from its creation, and its run loop does not serve it
// until the check is done: every pointer movement of the system waits that long. The system
// disables a tap that keeps events waiting too long (its documentation gives no figure; the
// simulated desktop allows a second); the check's three messages stay below that.
constexpr std::chrono::milliseconds kCheckLimit{300};

// The release descriptor's callout: stops the holding thread's run loop (and is not enabled
// again).
void stop_loop(platform::FileDescriptorObject*, unsigned long, void*) {
  platform::run_loop_stop(platform::run_loop_get_current());
}

}  // namespace

void serve_interactively() { static_cast<void>(platform::set_qos_class_self(platform::QosClass::UserInteractive)); }

Outcome hold_until(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                   const std::atomic<bool>& stop, platform::Descriptor release, const std::function<void()>& on_active,
                   const std::function<void(const Status&)>& on_ended) {
  auto watch = ReleaseWatch::begin(release.get(), stop_loop, nullptr, platform::RunLoopMode::Default);
  if (!watch) {
    return Outcome::failure(watch.error() == ReleaseWatch::Refusal::NoObject ? kCannotMonitor : kCannotAttach);
  }
  platform::RunLoopObject* run_loop = platform::run_loop_get_current();

  bool disabled = false;
  TapRecord record{screens, locked, edge, &disabled, run_loop};
  auto tap = Tap::begin(record);
  if (!tap) {
    watch->end();
    release.reset();
    if (tap.error() == TapRefusal::NoTap) return Outcome::failure(kTapRefused);
    return Outcome::abnormal(std::string(kNoTapSource));
  }
  const auto held = [&]() -> Status {
    if (stop.load()) return fail(kLockCancelled);
    auto observed = dock::observed_display(screens, dock::Bound{.per_message = kCheckLimit, .stop = &stop});
    // A stop that came while the Dock was asked ends the check as it would have kept the
    // hold from starting.
    if (!observed) return fail(stop.load() ? kLockCancelled : observed.error());
    if (*observed != locked) return fail(kDockMovedFirst);
    on_active();
    platform::run_loop_run();
    Status result = disabled ? fail(kTapDisabled) : Status{};
    if (on_ended) on_ended(result);
    return result;
  };
  Status result = held();

  tap->end();
  watch->end();
  release.reset();
  return Outcome::from(std::move(result));
}

}  // namespace gorvath_kelvo::lock
