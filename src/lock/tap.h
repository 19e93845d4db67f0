#pragma once

#include <span>

#include "layout/screen.h"
#include "platform/event.h"

namespace gorvath_kelvo::lock {

/// What the hold's tap callback works with while the tap exists. The tap wrapper owns it.
struct TapRecord {
  std::span<const layout::Screen> screens;
  layout::DisplayId locked = 0;
  layout::Edge edge = layout::Edge::Bottom;
  /// Set when the system disabled the tap.
  bool* disabled = nullptr;
  /// The holding thread's run loop.
  platform::RunLoopObject* run_loop = nullptr;
};

/// The hold's event-tap callback (`info` is the TapRecord): a disabled notice sets the
/// record's flag and stops its run loop; any other event gets the location `constrained`
/// gives, if any. Always passes the same event on. Allocates nothing.
platform::EventObject* tap_callback(platform::EventTapProxyObject* proxy, platform::EventType type,
                                    platform::EventObject* event, void* info);

}  // namespace gorvath_kelvo::lock
