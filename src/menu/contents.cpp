/*
 * Turns the plain facts read when the menu opens into the menu's contents. `MenuFacts::of` copies
 * the status, name, pinned display and message out of the state and leaves every other field at
 * its default. `contents_of` builds the header from the status alone, then the lines in three
 * groups split by two separators: notices, one line per display, and the actions.
 */
#include "menu/contents.h"

#include "layout/screen.h"
#include "menu/texts.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

namespace {

Header header_of(const MenuFacts& facts) {
  // Off breaks out to the shared return below, so any status not handled in a case also gets the
  // pinning-off header.
  switch (facts.status) {
    case MenuStatus::Pinned: return {text::fill(kPinnedTo, {facts.name}), "pin.fill", Tint::Accent};
    case MenuStatus::Moving: return {text::fill(kMovingDockTo, {facts.name}), "arrow.right.circle", Tint::Secondary};
    case MenuStatus::Waiting: return {text::fill(kWaitingFor, {facts.name}), "clock", Tint::Secondary};
    case MenuStatus::Off: break;
  }
  return {std::string(kPinningOff), "pin", Tint::Secondary};
}

// Lines made here are never separators, start unchecked and have no display; with the default None
// action they are shown disabled, as every notice is.
Line line(std::string_view title, Action action = Action::None) {
  return {false, std::string(title), action, std::nullopt, false};
}

}  // namespace

MenuFacts MenuFacts::of(const MenuState& state) {
  MenuFacts facts;
  facts.status = state.status();
  // A pin wins over a waiting target for the name, and pinned_display stays 0 unless there is a
  // pin.
  if (state.pin) {
    facts.name = state.pin->name();
    facts.pinned_display = state.pin->display_id();
  } else if (state.waiting) {
    facts.name = state.waiting->name;
  }
  facts.message = state.message;
  return facts;
}

MenuContents contents_of(const MenuFacts& facts) {
  MenuContents menu{header_of(facts), {}};
  auto& lines = menu.lines;
  if (facts.message) lines.push_back(line(*facts.message));

  std::optional<std::string> reason;
  if (!facts.displays) {
    reason = facts.displays.error();
  } else if (auto unmet = facts.displays->unmet_condition()) {
    reason = std::string(*unmet);
  }
  // A message that says the same (an automatic repin that met the same condition) is shown
  // once.
  if (reason && reason != facts.message) lines.push_back(line(*reason));
  // The posting line only appears for a trusted process, so at most one of the two permission
  // notices is shown.
  if (!facts.trusted) {
    lines.push_back(line(kAllowAccessibilityLine));
  } else if (facts.posting_refused) {
    lines.push_back(line(kAllowPostingLine));
  }
  if (facts.login_item == platform::AppServiceStatus::RequiresApproval) lines.push_back(line(kAllowLoginItemLine));
  lines.push_back(Line::separator_line());

  if (facts.displays) {
    const Displays& displays = *facts.displays;
    // With any unmet condition no display line is choosable, blocked or not.
    const bool selectable = !displays.unmet_condition();
    for (std::size_t i = 0; i < displays.screens.size(); ++i) {
      const layout::Screen& screen = displays.screens[i];
      // Fewer names than screens gives empty titles rather than reading past the end of names.
      Line entry = line(i < facts.names.size() ? facts.names[i] : std::string());
      const bool blocked = layout::edge_midpoint_shared(displays.screens, screen, displays.edge);
      if (blocked) entry.title += kEdgeBlockedSuffix;
      if (!blocked && selectable) entry.action = Action::SelectDisplay;
      entry.display = screen.id;
      // Both the Pinned status and a matching id are needed, so a Moving pin to this display
      // leaves it unchecked.
      entry.checked = facts.status == MenuStatus::Pinned && facts.pinned_display == screen.id;
      lines.push_back(std::move(entry));
    }
  }
  lines.push_back(Line::separator_line());

  // Either missing permission is granted in the Accessibility list, so one item serves both.
  if (!facts.trusted || facts.posting_refused) lines.push_back(line(kOpenAccessibilityItem, Action::OpenAccessibility));
  if (facts.status == MenuStatus::Waiting) {
    lines.push_back(line(kCancelAutoRepinItem, Action::Unpin));
  } else if (facts.status == MenuStatus::Moving || facts.status == MenuStatus::Pinned) {
    lines.push_back(line(kUnpinItem, Action::Unpin));
  }
  // Always present and choosable; only its check follows the system's status.
  Line open_at_login = line(kOpenAtLoginItem, Action::OpenAtLogin);
  open_at_login.checked = facts.login_item == platform::AppServiceStatus::Enabled;
  lines.push_back(std::move(open_at_login));
  lines.push_back(line(kQuitItem, Action::Quit));
  return menu;
}

}  // namespace gorvath_kelvo::menu
