#pragma once

// The hold: the Dock kept on its display by an event tap until a release request comes.

#include <atomic>
#include <functional>
#include <span>
#include <string_view>

#include "base/outcome.h"
#include "layout/screen.h"
#include "platform/posix.h"

namespace gorvath_kelvo::lock {

/// The hold's messages.
inline constexpr std::string_view kLockCancelled = "lock cancelled";
inline constexpr std::string_view kDockMovedFirst = "Dock moved before lock became active";
inline constexpr std::string_view kCannotMonitor = "cannot monitor release requests";
inline constexpr std::string_view kCannotAttach = "cannot attach release signal";
inline constexpr std::string_view kTapRefused = "permission to filter pointer events required";
inline constexpr std::string_view kTapDisabled = "event tap disabled; lock released";
/// The text of the abnormal end: the system gave no run-loop source for the hold's tap.
inline constexpr std::string_view kNoTapSource = "no run-loop source for the event tap";

/// Holds the Dock on `locked` until `release` becomes readable (data or end of file): an
/// active event tap for mouse-moved events rewrites every location that `constrained`
/// moves, on the calling thread's run loop, which this runs. Once the tap is up, a true
/// `stop` gives `kLockCancelled`; the Dock must then be observed on `locked`, each message of
/// the look given 300 ms, since the tap holds every pointer movement back until its run loop
/// runs (`kDockMovedFirst`, or the observation's message, `dock::kDockSilent` when the Dock
/// does not answer in time; a `stop` set meanwhile gives `kLockCancelled`); then the hold is
/// active: `on_active` is called, once, just before the run loop runs. When the run loop of
/// an active hold returns, `on_ended` (when given) is called with the hold's result, before
/// the tap is taken down: whoever shows the hold in force can stop doing so before the tap
/// is gone. The hold then ends with that same result. Ends in success when released; in
/// failure with `kCannotMonitor`, `kCannotAttach`, `kTapRefused`, `kTapDisabled` (the system
/// disabled the tap) or one of the above; and abnormally with `kNoTapSource`, an internal
/// error rather than a message of the hold. `release` is owned by the call and closed on
/// every path, after everything else the hold made; `screens` must outlive it. Writes
/// nothing: the caller says what the activation means.
/// Asks that the calling thread, which is to serve a hold's tap, be scheduled as interactive
/// work: the tap sits in the event path of the whole system, and every pointer movement
/// waits for its callback. A refusal leaves the thread at the default.
void serve_interactively();

Outcome hold_until(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                   const std::atomic<bool>& stop, platform::Descriptor release, const std::function<void()>& on_active,
                   const std::function<void(const Status&)>& on_ended = {});

}  // namespace gorvath_kelvo::lock
