#include "lock/tap.h"

#include <cstdint>
#include <utility>

#include "platform/appkit.h"

namespace gorvath_kelvo::lock {

platform::EventObject* tap_callback(platform::EventTapProxyObject*, platform::EventType type,
                                    platform::EventObject* event, void* info) {
  // The hold's run loop runs for as long as the pin: whatever a call here autoreleases goes
  // with the event, not with the hold.
  const platform::AutoreleasePool pool;
  auto& record = *static_cast<TapRecord*>(info);
  if (type == platform::EventType::TapDisabledByTimeout || type == platform::EventType::TapDisabledByUserInput) {
    *record.disabled = true;
    platform::run_loop_stop(record.run_loop);
    return event;
  }
  if (auto replacement = constrained(record.screens, record.locked, record.edge, platform::event_get_location(event))) {
    platform::event_set_location(event, *replacement);
  }
  return event;
}

std::expected<Tap, TapRefusal> Tap::begin(TapRecord& record) {
  platform::EventMask mask = 0;
  for (const platform::EventType type : kTappedTypes)
    mask |= platform::EventMask{1} << static_cast<std::uint32_t>(type);
  Tap made;
  for (const platform::EventTapLocation location : kTapLocations) {
    made.tap_ = platform::event_tap_create(location, platform::EventTapPlacement::HeadInsert,
                                           platform::EventTapOptions::Default, mask, tap_callback, &record);
    if (made.tap_) break;
  }
  if (!made.tap_) return std::unexpected(TapRefusal::NoTap);
  made.run_loop_ = record.run_loop;
  made.source_ = platform::mach_port_create_run_loop_source(made.tap_.get(), 0);
  // Going, `made` takes the tap down again.
  if (!made.source_) return std::unexpected(TapRefusal::NoSource);
  platform::run_loop_add_source(made.run_loop_, made.source_.get(), platform::RunLoopMode::Common);
  platform::event_tap_enable(made.tap_.get(), true);
  return made;
}

void Tap::end() {
  if (!tap_) return;
  platform::event_tap_enable(tap_.get(), false);
  if (source_) platform::run_loop_remove_source(run_loop_, source_.get(), platform::RunLoopMode::Common);
  source_.reset();
  platform::mach_port_invalidate(tap_.get());
  tap_.reset();
}

}  // namespace gorvath_kelvo::lock
