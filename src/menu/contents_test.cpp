// The menu as `populate` builds it, in-process: the header's view as laid out, the display
// lines, the reason lines and the housekeeping before the menu opens.

#include "menu/contents.h"

#include <gtest/gtest.h>

#include <set>

#include "menu/actions.h"
#include "menu/texts.h"
#include "platform/appkit.h"
#include "platform/sim/world.h"
#include "support/menu_controller.h"
#include "support/sim.h"

namespace gorvath_kelvo::menu {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::pinned;
using gorvath_kelvo::testing::run_main_queue;
using gorvath_kelvo::testing::two_displays;
using platform::sim::ViewFacts;
using gorvath_kelvo::testing::Json;

class MenuContents : public gorvath_kelvo::testing::MenuControllerTest {
 protected:
  void SetUp() override {
    MenuControllerTest::SetUp();
    menu_ = platform::menu_new();
  }

  // Builds the menu and gives its items as the log lists them.
  Json build() {
    populate(controller(), menu_.get());
    return Json::parse(platform::sim::menu_as_logged(menu_.get()));
  }

  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& entry : build().elements()) out.push_back(entry.contains("title") ? entry["title"].get<std::string>() : "-");
    return out;
  }

  void pin_to(DisplayId id) {
    platform::MenuItem entry = item(controller(), "display", platform::sel_register_name("selectDisplay:"));
    platform::menu_item_set_tag(entry.get(), static_cast<long>(id));
    select_display(controller(), entry.get());
  }

  platform::Menu menu_;
};

TEST_F(MenuContents, TheHeaderIsALabelAndATintedSymbol) {
  enum class Arrange { Nothing, Pin, PinAndHold, Wait };
  struct Row {
    const char* name;
    std::string scenario;
    Arrange arrange;
    std::string text;
    const char* symbol;
    const char* tint;
  };
  const Row rows[] = {
      {"off", two_displays(), Arrange::Nothing, "Dock pinning off", "pin", "secondaryLabelColor"},
      {"moving", two_displays(R"("dock": {"follows": false})"), Arrange::Pin, "Moving Dock to 27-inch Monitor\u2026",
       "arrow.right.circle", "secondaryLabelColor"},
      {"pinned", two_displays(), Arrange::PinAndHold, "Pinned to 27-inch Monitor", "pin.fill", "controlAccentColor"},
      {"waiting", two_displays(), Arrange::Wait, "Waiting for Studio \u201cA\u201d", "clock", "secondaryLabelColor"},
  };
  // What the header adds around its label, whatever the text.
  std::set<double> margins;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(row.scenario);
    if (row.arrange == Arrange::Pin || row.arrange == Arrange::PinAndHold) pin_to(2);
    if (row.arrange == Arrange::PinAndHold) {
      ASSERT_TRUE(run_until(pinned));
    }
    if (row.arrange == Arrange::Wait) state().take()->waiting = RepinTarget{"Studio \u201cA\u201d", {}};
    const Json items = build();
    EXPECT_EQ(items[0]["title"], row.text);
    EXPECT_EQ(items[0]["enabled"], false);

    const auto header = platform::sim::menu_facts(menu_.get()).front();
    ASSERT_TRUE(header.view.has_value());
    const ViewFacts& view = *header.view;
    EXPECT_EQ(view.kind, ViewFacts::Kind::View);
    ASSERT_EQ(view.subviews.size(), 2u);
    const ViewFacts& label = view.subviews[0];
    EXPECT_EQ(label.kind, ViewFacts::Kind::Label);
    EXPECT_EQ(label.text, row.text);
    EXPECT_EQ(label.font_size, 12);
    EXPECT_EQ(label.font_weight, platform::FontWeight::Semibold);
    EXPECT_EQ(label.text_color, "labelColor");
    const ViewFacts& symbol = view.subviews[1];
    EXPECT_EQ(symbol.kind, ViewFacts::Kind::ImageView);
    EXPECT_EQ(symbol.symbol, row.symbol);
    EXPECT_EQ(symbol.tint, row.tint);
    EXPECT_FALSE(symbol.accessibility_element);
    // Laid out as the system fits the label: the symbol left of the text, both inside the
    // header and vertically centred in it, the header as wide as its text needs.
    const auto right = [](const platform::Rect& r) { return r.x + r.width; };
    const auto middle = [](const platform::Rect& r) { return r.y + r.height * 0.5; };
    EXPECT_GT(label.frame.width, 0);
    EXPECT_LE(right(symbol.frame), label.frame.x);
    EXPECT_GE(symbol.frame.x, 0);
    EXPECT_LT(right(label.frame), view.frame.width);
    EXPECT_DOUBLE_EQ(middle(label.frame), view.frame.height * 0.5);
    EXPECT_DOUBLE_EQ(middle(symbol.frame), view.frame.height * 0.5);
    margins.insert(view.frame.width - label.frame.width);
    state().take()->release();
  }
  EXPECT_EQ(margins.size(), 1u) << "the header is as wide as its text needs";
}

TEST_F(MenuContents, DisplayLinesNameTheirDisplaysAndRefuseBlockedEdges) {
  install_world(R"({"displays": [
      {"id": 3, "bounds": [1512, 0, 1920, 1080], "name": "Studio"},
      {"id": 1, "bounds": [0, 0, 1512, 982], "name": "Studio"},
      {"id": 4, "bounds": [0, 982, 800, 600], "name": "Nameless", "screen": false},
      {"id": 2, "bounds": [3432, 0, 1000, 800], "name": "Side"}],
    "dock": {"orientation": "right", "display": 2}})");
  const Json items = build();
  const Json expected = Json::parse(R"json([
    {"separator": true},
    {"title": "Studio (Display 1) (Rearrange displays to expose the Dock edge)", "enabled": false, "action": null,
     "tag": 1, "checked": false},
    {"title": "Side", "enabled": true, "action": "selectDisplay:", "tag": 2, "checked": false},
    {"title": "Studio (Display 3) (Rearrange displays to expose the Dock edge)", "enabled": false, "action": null,
     "tag": 3, "checked": false},
    {"title": "Display 4", "enabled": true, "action": "selectDisplay:", "tag": 4, "checked": false},
    {"separator": true}
  ])json");
  const auto elements = items.elements();
  EXPECT_EQ(Json::list({elements.begin() + 1, elements.end() - 1}), expected);
}

TEST_F(MenuContents, AtMostOneReasonLine) {
  const std::string panel = R"({"id": 1, "bounds": [0, 0, 1512, 982], "name": "Panel"})";
  const std::string mirrored = R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "name": "Panel", "mirror": "m"},
                                                {"id": 2, "bounds": [0, 0, 1512, 982], "name": "Copy", "mirror": "m"}],
                                  "separate_spaces": false})";
  struct Row {
    const char* name;
    std::string scenario;
    std::vector<std::string> titles;
  };
  const Row rows[] = {
      {"one display", R"({"displays": [)" + panel + "]}",
       {"Dock pinning off", "Connect a second display in extended mode.", "-", "Panel", "-", "Quit Gorvath Kelvo"}},
      {"mirrored, before separate Spaces", mirrored,
       {"Dock pinning off", "Turn off display mirroring in System Settings \u2192 Displays.", "-", "Panel", "Copy", "-",
        "Quit Gorvath Kelvo"}},
      {"separate Spaces off", two_displays(R"("separate_spaces": false)"),
       {"Dock pinning off", "Enable Displays have separate Spaces in Desktop & Dock, then log in again.", "-",
        "Built-in Retina Display", "27-inch Monitor", "-", "Quit Gorvath Kelvo"}},
      {"the snapshot fails", two_displays(R"("faults": {"display_list": 1001})"),
       {"Dock pinning off", "Display query failed (1001).", "-", "-", "Quit Gorvath Kelvo"}},
      {"the Dock's preference cannot be read", two_displays(R"("dock": {"orientation": 3})"),
       {"Dock pinning off", "invalid Dock orientation preference", "-", "-", "Quit Gorvath Kelvo"}},
      {"untrusted: the displays stay selectable", two_displays(R"("accessibility": false)"),
       {"Dock pinning off", "Allow Accessibility to move and pin the Dock.", "-", "Built-in Retina Display",
        "27-inch Monitor", "-", "Open Accessibility Settings\u2026", "Quit Gorvath Kelvo"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(row.scenario);
    EXPECT_EQ(titles(), row.titles);
  }
  // Untrusted, the display lines keep their action: the check comes when one is chosen.
  install_world(two_displays(R"("accessibility": false)"));
  EXPECT_EQ(build()[3]["action"], "selectDisplay:");
}

TEST_F(MenuContents, OpeningNoticesARestartedDockBeforeItsWatchDoes) {
  auto& world = install_world(two_displays());
  pin_to(2);
  ASSERT_TRUE(run_until(pinned));
  world.dock_restart();  // its watch's handler is queued, not yet run
  const Json items = build();
  EXPECT_EQ(items[0]["title"], "Dock pinning off");
  EXPECT_EQ(items[1]["title"], std::string(kDockRestartedMessage));
  EXPECT_EQ(items[items.size() - 2]["separator"], true);  // no Unpin Dock
  run_main_queue();  // the watch finds no pin of its Dock: nothing changes
  EXPECT_EQ(message(), std::string(kDockRestartedMessage));
}

TEST_F(MenuContents, OnlyThePermissionHintGoesOnceTrusted) {
  auto& world = install_world(two_displays(R"("accessibility": false)"));
  pin_to(2);
  EXPECT_EQ(message(), std::string(kAllowAccessibilityMessage));
  EXPECT_EQ(titles()[1], std::string(kAllowAccessibilityMessage));  // still untrusted: it stays
  world.set_accessibility(true);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Dock pinning off", "-", "Built-in Retina Display",
                                                "27-inch Monitor", "-", "Quit Gorvath Kelvo"}));
  EXPECT_EQ(message(), std::nullopt);
  state().take()->message = "Another sentence.";
  EXPECT_EQ(titles()[1], "Another sentence.");
}

TEST_F(MenuContents, TheMenuHoldsOnlyTheLastBuild) {
  install_world(two_displays());
  const long before = platform::sim::live_objects().objc;
  build();
  const long after_one = platform::sim::live_objects().objc;
  build();
  EXPECT_EQ(platform::sim::live_objects().objc, after_one);
  EXPECT_GT(after_one, before);
  platform::menu_remove_all_items(menu_.get());
  EXPECT_EQ(platform::sim::live_objects().objc, before);
}

}  // namespace
}  // namespace gorvath_kelvo::menu
