#pragma once

#include "lock/constrain.h"
#include "platform/event.h"

namespace gorvath_kelvo::lock {

/// What the hold's tap callback works with while the tap exists. The tap wrapper owns it.
struct TapRecord {
  /// The hold's screens, locked display and edge, built into the index before the tap exists.
  Constraint constraint;
  /// Set when the system disabled the tap.
  bool* disabled = nullptr;
  /// The holding thread's run loop.
  platform::RunLoopObject* run_loop = nullptr;
};

/// The hold's event-tap callback (`info` is the TapRecord): a disabled notice sets the
/// record's flag and stops its run loop; any other event gets the location the record's
/// constraint gives (that of `constrained`), if any. Always passes the same event on.
/// Allocates nothing.
platform::EventObject* tap_callback(platform::EventTapProxyObject* proxy, platform::EventType type,
                                    platform::EventObject* event, void* info);

}  // namespace gorvath_kelvo::lock
