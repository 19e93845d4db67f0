#pragma once

// The hold's event tap as one unit: made at the first place the system gives, served by a
// run loop, and taken down in the reverse of its making.

#include <expected>
#include <span>

#include "lock/constrain.h"
#include "platform/event.h"
#include "platform/run_loop.h"

namespace gorvath_kelvo::lock {

/// The events the hold's tap filters: pointer movements only; drags and clicks pass
/// unconstrained.
inline constexpr platform::EventType kTappedTypes[] = {platform::EventType::MouseMoved};

/// Where the hold's tap goes: the first of these places the system gives. The hold's place is
/// where HID events enter the window server; Apple's page for CGEventTapCreate gives that
/// place to a process running as root only. A process trusted for Accessibility may place
/// the same tap where events enter the login session, which every pointer movement passes
/// before an application (the Dock included) sees it.
inline constexpr platform::EventTapLocation kTapLocations[] = {platform::EventTapLocation::HID,
                                                               platform::EventTapLocation::Session};

/// What the hold's tap callback works with while the tap exists. Its owner keeps it alive for
/// as long as the tap.
struct TapRecord {
  /// The hold's screens (which outlive the tap), locked display and edge.
  std::span<const layout::Screen> screens;
  layout::DisplayId locked = 0;
  layout::Edge edge = layout::Edge::Bottom;
  /// Set when the system disabled the tap.
  bool* disabled = nullptr;
  /// The run loop that serves the tap.
  platform::RunLoopObject* run_loop = nullptr;
};

/// The hold's event-tap callback (`info` is the TapRecord): a disabled notice sets the
/// record's flag and stops its run loop; any other event gets the location `constrained`
/// gives for the record's screens, locked display and edge, if any. Always passes the same event on.
/// Allocates nothing.
platform::EventObject* tap_callback(platform::EventTapProxyObject* proxy, platform::EventType type,
                                    platform::EventObject* event, void* info);

/// Why a tap could not begin.
enum class TapRefusal {
  NoTap,     ///< the system gave no tap at any of `kTapLocations`
  NoSource,  ///< the system gave no run-loop source for the tap (which is then taken down)
};

/// An active event tap for `kTappedTypes` that calls `tap_callback` with its record, served
/// by the record's run loop in the common modes. It is in the event path from its making:
/// every pointer movement waits for its callback until it ends.
class Tap {
 public:
  /// Makes the tap at the first of `kTapLocations` the system gives, placed first, its
  /// run-loop source, adds the source to `record.run_loop` and enables the tap. `record`
  /// must outlive the tap.
  static std::expected<Tap, TapRefusal> begin(TapRecord& record);

  Tap(Tap&& other) noexcept = default;
  Tap& operator=(Tap&&) = delete;
  Tap(const Tap&) = delete;
  Tap& operator=(const Tap&) = delete;
  ~Tap() { end(); }

  /// Takes the tap down in the reverse of its making: disabled, its source out of the run
  /// loop and released, the tap invalidated and released. Later calls do nothing.
  void end();

 private:
  Tap() = default;

  platform::RunLoopObject* run_loop_ = nullptr;
  platform::EventTap tap_;
  platform::RunLoopSource source_;
};

}  // namespace gorvath_kelvo::lock
