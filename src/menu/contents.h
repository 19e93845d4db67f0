#pragma once

// The menu's contents as plain values, decided from the state and the facts read at opening.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "menu/menu_state.h"
#include "menu/snapshot.h"
#include "platform/service_management.h"

namespace gorvath_kelvo::menu {

/// Everything the menu's contents are decided from, as plain values read when it opens.
struct MenuFacts {
  MenuStatus status = MenuStatus::Off;
  /// The display the status is about: the pin's (Moving, Pinned) or the awaited one's
  /// (Waiting); unused when Off.
  std::string name;
  /// The pin's display (Moving, Pinned).
  DisplayId pinned_display = 0;
  std::optional<std::string> message;
  /// The process is trusted for Accessibility.
  bool trusted = false;
  /// Trusted or not, the system refuses the process the posting of the events a move needs.
  bool posting_refused = false;
  /// A snapshot of the displays, or why there is none.
  Result<Displays> displays = fail("no snapshot");
  /// The names the snapshot's displays are listed under, in the snapshot's order.
  std::vector<std::string> names;
  /// Whether the system opens the application at login.
  platform::AppServiceStatus login_item = platform::AppServiceStatus::NotRegistered;

  /// The status, name, pinned display and message of `state`.
  static MenuFacts of(const MenuState& state);
};

/// The colour of the header's symbol.
enum class Tint { Accent, Secondary };

/// The status header: its text, the name of its symbol and the symbol's tint.
struct Header {
  std::string text;
  std::string_view symbol;
  Tint tint = Tint::Secondary;
  friend bool operator==(const Header&, const Header&) = default;
};

/// What choosing a line does; a line without an action is shown disabled.
enum class Action { None, SelectDisplay, Unpin, OpenAccessibility, OpenAtLogin, Quit };

/// One line of the menu below its header: a separator, or a title with its action, the
/// display it stands for (display lines only) and whether it is checked.
struct Line {
  bool separator = false;
  std::string title;
  Action action = Action::None;
  std::optional<DisplayId> display;
  bool checked = false;

  static Line separator_line() { return {true, {}, Action::None, std::nullopt, false}; }
  friend bool operator==(const Line&, const Line&) = default;
};

/// What the menu shows, top to bottom.
struct MenuContents {
  Header header;
  std::vector<Line> lines;
  friend bool operator==(const MenuContents&, const MenuContents&) = default;
};

/// The menu for `facts`: the status header; the message; at most one reason line, the
/// snapshot's failure or the first unmet condition, left out when the message says the same;
/// "Allow Accessibility…" when untrusted, else "Allow posting pointer events…" when posting is
/// refused; "Allow Gorvath Kelvo in Login Items…" while the
/// system waits for the user to allow opening at login; a separator; one line per display
/// of the snapshot (titled by its name, with `kEdgeBlockedSuffix` and no action when its
/// Dock edge is blocked, choosable when the displays can be pinned at all, checked when it
/// is the pinned display and the pin is in force); a separator; "Open Accessibility
/// Settings…" when untrusted or refused posting (both are granted in that list); "Cancel
/// Auto-Repin" while waiting, else "Unpin Dock" while a
/// pin runs; "Open at Login", checked while the system opens the application at login;
/// "Quit".
MenuContents contents_of(const MenuFacts& facts);

}  // namespace gorvath_kelvo::menu
