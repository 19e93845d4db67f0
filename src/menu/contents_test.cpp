// What the menu shows for a given state and desktop, as plain values: no simulated desktop,
// no menu items.

#include "menu/contents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/texts.h"

namespace gorvath_kelvo::menu {
namespace {

// The laptop panel and the monitor to its right, as a snapshot takes them.
Displays side_by_side(layout::Edge edge = layout::Edge::Bottom) {
  Displays displays;
  // The monitor starts at x 1512, where the panel's 1512-wide frame ends, so the two touch along
  // the panel's right edge.
  displays.screens = {{1, {0, 0, 1512, 982}}, {2, {1512, 0, 1920, 1080}}};
  displays.separate_spaces = true;
  displays.edge = edge;
  return displays;
}

// Trusted by default, so the Accessibility notice and item only appear where a test clears
// trusted; status stays Off and the login item NotRegistered.
MenuFacts facts_for(Result<Displays> displays,
                    std::vector<std::string> names = {"Built-in Retina Display", "27-inch Monitor"}) {
  MenuFacts facts;
  facts.trusted = true;
  facts.displays = std::move(displays);
  facts.names = std::move(names);
  return facts;
}

// The titles top to bottom, the header first, "-" for a separator.
std::vector<std::string> titles(const MenuContents& menu) {
  // The header text takes index 0, so line i of the menu is at index i + 1.
  std::vector<std::string> out{menu.header.text};
  for (const Line& line : menu.lines) out.push_back(line.separator ? "-" : line.title);
  return out;
}

const Line* line_titled(const MenuContents& menu, const std::string& title) {
  for (const Line& line : menu.lines) {
    // Only an exact match counts, so a display line carrying the blocked suffix is not found under
    // its bare name.
    if (line.title == title) return &line;
  }
  return nullptr;
}

// Every row uses the same name and pinned display 2; only the Pinned row may check display 2's
// line, and every other display line stays unchecked.
TEST(MenuContentsOf, TheHeaderAndTheLastActionFollowTheStatus) {
  struct Row {
    MenuStatus status;
    Header header;
    std::vector<std::string> last;  ///< the action lines after the second separator
    std::optional<DisplayId> checked;
  };
  const Row rows[] = {
      {MenuStatus::Off,
       {"Dock pinning off", "pin", Tint::Secondary},
       {"Open at Login", "Quit Gorvath Kelvo"},
       std::nullopt},
      {MenuStatus::Moving,
       {"Moving Dock to Studio \u201cA\u201d\u2026", "arrow.right.circle", Tint::Secondary},
       {"Unpin Dock", "Open at Login", "Quit Gorvath Kelvo"},
       std::nullopt},
      {MenuStatus::Pinned,
       {"Pinned to Studio \u201cA\u201d", "pin.fill", Tint::Accent},
       {"Unpin Dock", "Open at Login", "Quit Gorvath Kelvo"},
       2},
      {MenuStatus::Waiting,
       {"Waiting for Studio \u201cA\u201d", "clock", Tint::Secondary},
       {"Cancel Auto-Repin", "Open at Login", "Quit Gorvath Kelvo"},
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.header.text);
    MenuFacts facts = facts_for(side_by_side());
    facts.status = row.status;
    facts.name = "Studio \u201cA\u201d";
    facts.pinned_display = 2;
    const MenuContents menu = contents_of(facts);
    EXPECT_EQ(menu.header, row.header);
    const auto all = titles(menu);
    // The tail of the titles must equal row.last: the last 2 titles for Off, the last 3 for the
    // other statuses.
    EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(row.last.size()), all.end()), row.last);
    // The title just before that tail must be the second separator, so no other action line, such
    // as Open Accessibility Settings, sits between the display lines and row.last.
    EXPECT_EQ(all[all.size() - row.last.size() - 1], "-");
    for (const Line& line : menu.lines) {
      if (line.display) {
        EXPECT_EQ(line.checked, line.display == row.checked) << line.title;
      }
    }
    EXPECT_EQ(menu.lines.back().action, Action::Quit);
    // "Unpin Dock" or "Cancel Auto-Repin", above "Open at Login" and Quit.
    if (row.last.size() == 3) {
      // With 3 trailing lines, the first of them is the Unpin action, whether titled Unpin Dock or
      // Cancel Auto-Repin.
      EXPECT_EQ(menu.lines[menu.lines.size() - 3].action, Action::Unpin);
    }
  }
}

TEST(MenuContentsOf, DisplayLinesRefuseBlockedEdges) {
  // Ids ascending as a snapshot lists them; the Dock on the right edge, which 1 and 3 share
  // with the display to their right.
  Displays displays;
  // On the right edge: 1 ends at x 1512 where 3 begins, 3 ends at x 3432 where 2 begins, 2 has
  // nothing to its right, and 4 ends at x 800 below 1 with nothing beside it; so only 1 and 3 get
  // the suffix and no action.
  displays.screens = {
      {1, {0, 0, 1512, 982}}, {2, {3432, 0, 1000, 800}}, {3, {1512, 0, 1920, 1080}}, {4, {0, 982, 800, 600}}};
  displays.separate_spaces = true;
  displays.edge = layout::Edge::Right;
  const MenuContents menu =
      contents_of(facts_for(displays, {"Studio (Display 1)", "Side", "Studio (Display 3)", "Display 4"}));
  // Written out rather than taken from kEdgeBlockedSuffix, so a change to that text fails here.
  const std::string blocked = " (Rearrange displays to expose the Dock edge)";
  const std::vector<Line> expected{
      {false, "Studio (Display 1)" + blocked, Action::None, 1, false},
      {false, "Side", Action::SelectDisplay, 2, false},
      {false, "Studio (Display 3)" + blocked, Action::None, 3, false},
      {false, "Display 4", Action::SelectDisplay, 4, false},
  };
  // Four display lines plus two separators, Open at Login and Quit: trusted Off facts with no
  // message add no notice or Unpin line.
  ASSERT_EQ(menu.lines.size(), expected.size() + 4);
  // Skips the first separator and the last three lines (separator, Open at Login, Quit).
  EXPECT_EQ(std::vector<Line>(menu.lines.begin() + 1, menu.lines.end() - 3), expected);
  EXPECT_TRUE(menu.lines.front().separator);
}

TEST(MenuContentsOf, AtMostOneReasonLine) {
  Displays one = side_by_side();
  one.screens.resize(1);
  Displays mirrored = side_by_side();
  // Mirroring and separate Spaces off at once; the row expects only the mirroring text, so a
  // single reason, the first unmet one, is shown.
  mirrored.mirrored = {false, true};
  mirrored.separate_spaces = false;
  Displays spaces_off = side_by_side();
  spaces_off.separate_spaces = false;
  struct Row {
    const char* name;
    MenuFacts facts;
    std::vector<std::string> titles;
  };
  MenuFacts untrusted = facts_for(side_by_side());
  untrusted.trusted = false;
  MenuFacts said_already = facts_for(spaces_off);
  // The message equals the separate-Spaces reason, so the expected titles show that text once, as
  // the message, with no second reason line.
  said_already.message = std::string(kSeparateSpacesReason);
  // For the failed snapshot there are no display lines, so its two separators are adjacent and the
  // failure text is the only reason.
  const Row rows[] = {
      {"one display",
       facts_for(one, {"Panel"}),
       {"Dock pinning off", "Connect a second display in extended mode.", "-", "Panel", "-", "Open at Login",
        "Quit Gorvath Kelvo"}},
      {"mirrored, before separate Spaces",
       facts_for(mirrored, {"Panel", "Copy"}),
       {"Dock pinning off", "Turn off display mirroring in System Settings \u2192 Displays.", "-", "Panel", "Copy", "-",
        "Open at Login", "Quit Gorvath Kelvo"}},
      {"separate Spaces off",
       facts_for(spaces_off),
       {"Dock pinning off", "Enable Displays have separate Spaces in Desktop & Dock, then log in again.", "-",
        "Built-in Retina Display", "27-inch Monitor", "-", "Open at Login", "Quit Gorvath Kelvo"}},
      {"the message says it already",
       said_already,
       {"Dock pinning off", "Enable Displays have separate Spaces in Desktop & Dock, then log in again.", "-",
        "Built-in Retina Display", "27-inch Monitor", "-", "Open at Login", "Quit Gorvath Kelvo"}},
      {"the snapshot failed",
       facts_for(fail("Display query failed (1001)."), {}),
       {"Dock pinning off", "Display query failed (1001).", "-", "-", "Open at Login", "Quit Gorvath Kelvo"}},
      {"untrusted: the displays stay selectable",
       untrusted,
       {"Dock pinning off", "Allow Accessibility to move and pin the Dock.", "-", "Built-in Retina Display",
        "27-inch Monitor", "-", "Open Accessibility Settings\u2026", "Open at Login", "Quit Gorvath Kelvo"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const MenuContents menu = contents_of(row.facts);
    EXPECT_EQ(titles(menu), row.titles);
    for (const Line& line : menu.lines) {
      if (!line.display) continue;
      // Mirrors contents_of's rule: display lines act only when the snapshot exists and meets
      // every condition.
      const bool selectable = row.facts.displays && !row.facts.displays->unmet_condition();
      EXPECT_EQ(line.action, selectable ? Action::SelectDisplay : Action::None) << line.title;
    }
  }
  // Clearing trusted also brings the Accessibility item, and it must carry its own action.
  EXPECT_EQ(line_titled(contents_of(untrusted), "Open Accessibility Settings\u2026")->action,
            Action::OpenAccessibility);
}

TEST(MenuContentsOf, TheMessageComesRightBelowTheHeader) {
  MenuFacts facts = facts_for(side_by_side());
  facts.message = "Mac slept. Select a display to pin Dock again.";
  const MenuContents menu = contents_of(facts);
  ASSERT_FALSE(menu.lines.empty());
  // The message is a disabled line without display or check, and with trusted facts and a
  // condition-free snapshot nothing else comes between it and the first separator.
  EXPECT_EQ(menu.lines.front(), (Line{false, *facts.message, Action::None, std::nullopt, false}));
  EXPECT_TRUE(menu.lines[1].separator);
}

TEST(MenuContentsOf, OpenAtLoginShowsWhatTheSystemDoes) {
  // Checked only while the system opens the application at login; the line asking for the
  // user's approval only while the system waits for it. The item is always there, just
  // above Quit, and always choosable: what choosing it does depends on the status.
  using platform::AppServiceStatus;
  struct Row {
    AppServiceStatus status;
    bool checked;
    bool approval_line;
  };
  const Row rows[] = {
      {AppServiceStatus::NotRegistered, false, false},
      {AppServiceStatus::Enabled, true, false},
      {AppServiceStatus::RequiresApproval, false, true},
      {AppServiceStatus::NotFound, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<long>(row.status));
    MenuFacts facts = facts_for(side_by_side());
    facts.login_item = row.status;
    const MenuContents menu = contents_of(facts);
    ASSERT_GE(menu.lines.size(), 2u);
    // Second to last, just above Quit; Line's defaulted == compares every field, display included.
    EXPECT_EQ(menu.lines[menu.lines.size() - 2],
              (Line{false, "Open at Login", Action::OpenAtLogin, std::nullopt, row.checked}));
    const Line* approval = line_titled(menu, "Allow Gorvath Kelvo in Login Items to open it at login.");
    EXPECT_EQ(approval != nullptr, row.approval_line);
    // With the other reasons above the first separator, never a choosable line.
    if (approval != nullptr) {
      EXPECT_EQ(approval->action, Action::None);
      // Pointer differences give indices: the approval notice must come before the first display
      // line, so it sits among the notices above the first separator.
      EXPECT_LT(approval - menu.lines.data(), line_titled(menu, "Built-in Retina Display") - menu.lines.data());
    }
  }
}

}  // namespace
}  // namespace gorvath_kelvo::menu
