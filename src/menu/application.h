#pragma once

// The menu-bar application: its set-up, its event loop and its end.

namespace gorvath_kelvo::menu {

/// The menu-bar face: creates the application object and the `DockMenu` controller, listens
/// for the signals (before anything is shown), creates the three notification observers,
/// the menu (filled once) and the status item with its horse or title, then runs the
/// application's event loop. The sleep and wake observers put the horse to rest and release
/// the pin. Main thread only. Returns only if the event loop does (normally Quit ends the
/// process), after removing the observers.
void run();

}  // namespace gorvath_kelvo::menu
