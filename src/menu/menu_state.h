#pragma once

// `MenuState`: what the menu-bar face remembers between two events.

#include <optional>
#include <string>

#include "menu/pin.h"

namespace gorvath_kelvo::menu {

/// The status line the menu shows, decided by the state's pin, its `active` flag and
/// `waiting`.
enum class MenuStatus {
  Off,      ///< no pin, nothing waiting
  Moving,   ///< a pin whose hold is not yet in force
  Pinned,   ///< a pin whose hold is in force
  Waiting,  ///< no pin; a display to pin to again once it is back
};

/// What the menu-bar face remembers of the pin between two events. Touched only on the main
/// thread, behind the controller's exclusive access. `pin` and `waiting` are never both
/// present.
struct MenuState {
  /// The pin that is moving or holding the Dock.
  std::optional<Pin> pin;
  /// The display to pin to again by itself once it is connected again.
  std::optional<RepinTarget> waiting;
  /// The one sentence the menu shows on a line of its own.
  std::optional<std::string> message;

  /// Off, Moving, Pinned or Waiting.
  MenuStatus status() const;

  /// Collects a pin whose worker has ended by itself: removes it, cancels its Dock watch,
  /// joins the worker (which waits at most for a hold that has published its end to take
  /// its tap down) and disposes of it. A failure text t becomes
  /// the message `kTryAgain` with t, an abnormal end `kControlStopped`, and a success clears
  /// the message. Without a pin, or while its worker still runs, nothing changes.
  void refresh();

  /// Stops the pin, if any: cancels its Dock watch, sets `stop`, shuts down the sending
  /// direction of its release socket (a failure is ignored), waits for the worker however
  /// long it takes, discards its outcome and disposes of the pin. Then `waiting` and
  /// `message` are cleared too, pin or not.
  void release();
};

}  // namespace gorvath_kelvo::menu
