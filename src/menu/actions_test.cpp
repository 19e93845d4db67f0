// The menu's actions and the system's events, on a controller in-process: what each does to
// the state where a menu line alone would not show the fault.

#include "menu/actions.h"

#include <gtest/gtest.h>

#include "menu/contents.h"
#include "menu/dock_menu.h"
#include "menu/texts.h"
#include "platform/appkit.h"
#include "platform/sim/world/world.h"
#include "support/menu_controller.h"
#include "support/sim.h"

namespace gorvath_kelvo::menu {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using gorvath_kelvo::testing::pinned;
using gorvath_kelvo::testing::run_main_queue;
using gorvath_kelvo::testing::two_displays;
using platform::StrongId;

using gorvath_kelvo::testing::kEarlier;
// The UUID that display 2 carries in `two_displays`, as the wait after unplugging it shows; tests
// also set it by hand on `waiting` to fake an awaited display.
const Uuid kMonitorUuid{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};

// Reads the simulated world's current display list, so that a test can alter a copy and hand it
// back to `change_displays`.
std::vector<platform::sim::DisplayConfig> displays_now() {
  return platform::sim::World::current().with_state([](auto& s) { return s.displays; });
}

// Each helper takes the controller's state only for the length of one action, as the controller
// does for a system call.
class MenuActions : public gorvath_kelvo::testing::MenuControllerTest {
 protected:
  // Display `id` is chosen in the menu.
  void choose(DisplayId id) { select_display(*state().take(), id, dock_exit_for(controller())); }

  // The display arrangement changed.
  void screens_changed_now() { screens_changed(*state().take(), dock_exit_for(controller())); }

  // Pins display 2 of `scenario` through the action and waits for the hold.
  void pin_monitor() {
    choose(2);
    // `select_display` only starts the pin, so the helper waits until `pinned` holds before the
    // test goes on.
    ASSERT_TRUE(run_until(pinned));
  }
};

TEST_F(MenuActions, ChoosingADisplay) {
  // One row per outcome of a choice: what exists before it, a change to the world after the menu
  // opened, and the status, pinned display and message expected afterwards.
  struct Row {
    const char* name;
    std::string scenario;
    bool pin_first;  ///< display 2 is pinned when the choice comes
    bool waiting_first;
    DisplayId chosen;
    std::function<void(platform::sim::World&)> before;  ///< the world changes after the menu opened
    MenuStatus status;
    std::optional<DisplayId> pinned_display;
    std::optional<std::string> message;
  };
  // The message that `displays.target` gives for an id missing from the snapshot, as the rows
  // choosing display 3 show.
  const std::string lost = "The display was disconnected. Reopen the menu to refresh the list.";
  // The first row returns before `waiting` or the message is touched. The permission row is
  // refused in `pin_to` before `release`, so pin 2 survives. The no-Dock and thread rows fail in
  // `Pin::start`, after the earlier pin was already released, so they end Off.
  const Row rows[] = {
      {"the pinned display again: nothing changes",
       two_displays(),
       true,
       false,
       2,
       {},
       MenuStatus::Pinned,
       2,
       kEarlier},
      {"another display that went away: the pin keeps running",
       two_displays(),
       true,
       false,
       3,
       {},
       MenuStatus::Pinned,
       2,
       lost},
      {"permission lost: the pin keeps running", two_displays(), true, false, 1,
       [](auto& w) { w.set_accessibility(false); }, MenuStatus::Pinned, 2, std::string(kAllowAccessibilityMessage)},
      {"a failing choice still forgets the awaited display",
       two_displays(),
       false,
       true,
       3,
       {},
       MenuStatus::Off,
       std::nullopt,
       lost},
      {"no Dock: the earlier pin is released first", two_displays(), true, false, 1, [](auto& w) { w.dock_quit(); },
       MenuStatus::Off, std::nullopt, "Dock is starting. Select a display when it returns."},
      {"the thread cannot be made", two_displays(), true, false, 1,
       [](auto& w) { w.with_state([](auto& s) { s.faults.thread = 11; }); }, MenuStatus::Off, std::nullopt,
       "Resource temporarily unavailable (os error 11)"},
      {"the snapshot fails", two_displays(), false, false, 2,
       [](auto& w) { w.with_state([](auto& s) { s.faults.display_list = 1001; }); }, MenuStatus::Off, std::nullopt,
       "Display query failed (1001)."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row installs a fresh world; the `release` at the row's end leaves no worker behind for
    // the next one.
    auto& world = install_world(row.scenario);
    if (row.pin_first) pin_monitor();
    // Sets an awaited display directly, without unplugging anything.
    if (row.waiting_first) state().take()->waiting = RepinTarget{"27-inch Monitor", kMonitorUuid};
    // A known earlier message shows whether the action set, cleared or left it alone.
    state().take()->message = kEarlier;
    if (row.before) row.before(world);
    choose(row.chosen);
    // Only rows that end pinned wait for the hold; the others must already be settled when
    // `choose` returns.
    if (row.status == MenuStatus::Pinned) {
      EXPECT_TRUE(run_until(pinned));
    }
    auto access = state().take();
    // A pin may still be moving the Dock when the row is checked, so Moving counts as Pinned.
    EXPECT_EQ(access->status() == MenuStatus::Moving ? MenuStatus::Pinned : access->status(), row.status);
    EXPECT_EQ(access->pin ? std::optional(access->pin->display_id()) : std::nullopt, row.pinned_display);
    // No row ends waiting, the awaited-display row included, because `select_display` resets
    // `waiting` before it reads the displays.
    EXPECT_FALSE(access->waiting.has_value());
    EXPECT_EQ(access->message, row.message);
    access->release();
  }
}

TEST_F(MenuActions, APinInForceWaitsForItsDisplayAndFollowsItBack) {
  auto& world = install_world(two_displays());
  pin_monitor();
  auto displays = displays_now();

  // Unplugged: the pin turns into a wait, without a message.
  world.change_displays({displays[0]});
  screens_changed_now();
  {
    auto access = state().take();
    EXPECT_EQ(access->status(), MenuStatus::Waiting);
    EXPECT_EQ(access->waiting, (RepinTarget{"27-inch Monitor", kMonitorUuid}));
    EXPECT_EQ(access->message, std::nullopt);
  }

  // Two displays now carry its UUID: not recognised, still waiting.
  auto twin = displays[1];
  // Two copies of display 2 under new ids, the second placed elsewhere: `matching_uuid` needs
  // exactly one match, so neither is pinned.
  twin.id = 5;
  auto other_twin = displays[1];
  other_twin.id = 6;
  other_twin.bounds.x = 3432;
  world.change_displays({displays[0], twin, other_twin});
  screens_changed_now();
  EXPECT_EQ(status(), MenuStatus::Waiting);

  // The snapshot fails: still waiting, and the message is not touched.
  world.with_state([](auto& s) { s.faults.display_list = 1001; });
  state().take()->message = kEarlier;
  // With no pin, `release_if_displays_changed` returns at once, and `screens_changed` stops at the
  // failed reading, so both status and message stay as they were.
  screens_changed_now();
  EXPECT_EQ(status(), MenuStatus::Waiting);
  EXPECT_EQ(message(), kEarlier);
  world.with_state([](auto& s) { s.faults.display_list.reset(); });

  // Back once, under another id: pinned again without the user; the message stays.
  world.change_displays({displays[0], twin});
  // One display carries the UUID again, now as id 5: the wait is reset and `pin_to` runs with
  // `release_first` false, and a successful start never touches the message.
  screens_changed_now();
  {
    auto access = state().take();
    ASSERT_TRUE(access->pin.has_value());
    EXPECT_EQ(access->pin->display_id(), 5u);
    EXPECT_FALSE(access->waiting.has_value());
    EXPECT_EQ(access->message, kEarlier);
  }
  EXPECT_TRUE(run_until(pinned));
}

TEST_F(MenuActions, AnAwaitedDisplayThatComesBackWithoutPermissionEndsTheWait) {
  auto& world = install_world(two_displays());
  pin_monitor();
  auto displays = displays_now();
  // The wait is set up first, and permission is removed only while the display is away.
  world.change_displays({displays[0]});
  screens_changed_now();
  ASSERT_EQ(status(), MenuStatus::Waiting);
  world.set_accessibility(false);
  world.change_displays(displays);
  // `waiting` is reset before `pin_to` checks trust, so the refusal ends the wait and leaves Off
  // with the Accessibility hint.
  screens_changed_now();
  EXPECT_EQ(status(), MenuStatus::Off);
  EXPECT_EQ(message(), std::string(kAllowAccessibilityMessage));
}

TEST_F(MenuActions, TheArrangementUnderAPin) {
  struct Row {
    const char* name;
    std::function<void(platform::sim::World&, std::vector<platform::sim::DisplayConfig>)> change;
    MenuStatus status;
    std::optional<std::string> message;
  };
  const Row rows[] = {
      {"unchanged", [](auto&, auto) {}, MenuStatus::Pinned, kEarlier},
      {"the same arrangement told again", [](auto& w, auto d) { w.change_displays(d); }, MenuStatus::Pinned, kEarlier},
      {"rearranged",
       [](auto& w, auto d) {
         // Moving display 2 down by 100 makes the new reading compare unequal to the pin's, which
         // counts as Changed.
         d[1].bounds.y = 100;
         w.change_displays(d);
       },
       MenuStatus::Off, std::string(kDisplaysChangedMessage)},
      {"the Dock's edge changed", [](auto& w, auto) { w.set_orientation(std::string("left")); }, MenuStatus::Off,
       std::string(kDisplaysChangedMessage)},
      {"separate Spaces turned off", [](auto& w, auto) { w.set_separate_spaces(false); }, MenuStatus::Off,
       std::string(kDisplaysChangedMessage)},
      {"the snapshot fails", [](auto& w, auto) { w.with_state([](auto& s) { s.faults.display_list = 7; }); },
       MenuStatus::Off, std::string(kDisplaysChangedMessage)},
      {"the id now names another display",
       [](auto& w, auto d) {
         // Same id, different UUID: counted as Gone, and because the hold is in force with a repin
         // target, the pin becomes a wait with no message.
         d[1].uuid = platform::sim::Uuid{9};
         w.change_displays(d);
       },
       MenuStatus::Waiting, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(two_displays());
    pin_monitor();
    state().take()->message = kEarlier;
    row.change(world, displays_now());
    // Called directly with a fresh reading, taken after the change, just as `screens_changed`
    // would pass it.
    release_if_displays_changed(*state().take(), Displays::read());
    auto access = state().take();
    EXPECT_EQ(access->status(), row.status);
    EXPECT_EQ(access->message, row.message);
    access->release();
  }
}

TEST_F(MenuActions, SleepReleasesWhatThereIs) {
  struct Row {
    const char* name;
    bool pin;
    bool waiting;
    std::optional<std::string> message;
  };
  const Row rows[] = {
      {"nothing pinned: the message stays", false, false, kEarlier},
      {"pinned", true, false, std::string(kSleptMessage)},
      {"waiting", false, true, std::string(kSleptMessage)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(two_displays());
    if (row.pin) pin_monitor();
    if (row.waiting) state().take()->waiting = RepinTarget{"27-inch Monitor", kMonitorUuid};
    state().take()->message = kEarlier;
    // The message is replaced only when there is a pin or a wait; with neither, the earlier
    // message survives.
    release_for_sleep(*state().take());
    auto access = state().take();
    EXPECT_EQ(access->status(), MenuStatus::Off);
    EXPECT_EQ(access->message, row.message);
    access->release();
  }
}

TEST_F(MenuActions, OpeningNoticesARestartedDockBeforeItsWatchDoes) {
  auto& world = install_world(two_displays());
  pin_monitor();
  // The restart queues the Dock watch's handler; `prepare_to_open` runs before it can.
  world.dock_restart();  // its watch's handler is queued, not yet run
  MenuFacts facts;
  // `prepare_to_open` sees a Dock pid that differs from the pin's and releases the pin with
  // `kDockRestartedMessage` itself.
  facts.trusted = prepare_to_open(*state().take()).trusted;
  EXPECT_TRUE(facts.trusted);
  const MenuFacts now = MenuFacts::of(*state().take());
  facts.status = now.status;
  facts.message = now.message;
  const MenuContents menu = contents_of(facts);
  EXPECT_EQ(menu.header.text, "Dock pinning off");
  EXPECT_EQ(menu.lines.front().title, std::string(kDockRestartedMessage));
  // The third line from the end is a separator, not Unpin Dock, because no pin is left to unpin.
  EXPECT_TRUE(menu.lines[menu.lines.size() - 3].separator);  // no Unpin Dock
  // The queued handler compares the exited pid with the pin's, finds no pin, and leaves the
  // message alone.
  run_main_queue();                                          // the watch finds no pin of its Dock: nothing changes
  EXPECT_EQ(message(), std::string(kDockRestartedMessage));
}

TEST_F(MenuActions, OpeningDropsOnlyThePermissionHintOnceTrusted) {
  auto& world = install_world(two_displays(R"("accessibility": false)"));
  // Choosing while untrusted stops in `pin_to` with the Accessibility hint.
  choose(2);
  EXPECT_EQ(message(), std::string(kAllowAccessibilityMessage));
  EXPECT_FALSE(prepare_to_open(*state().take()).trusted);
  EXPECT_EQ(message(), std::string(kAllowAccessibilityMessage));  // still untrusted: it stays
  world.set_accessibility(true);
  EXPECT_TRUE(prepare_to_open(*state().take()).trusted);
  EXPECT_EQ(message(), std::nullopt);
  // Only a message equal to `kAllowAccessibilityMessage` is dropped, so any other message survives
  // the next opening.
  state().take()->message = "Another sentence.";
  EXPECT_TRUE(prepare_to_open(*state().take()).trusted);
  EXPECT_EQ(message(), "Another sentence.");
}

TEST_F(MenuActions, UnpinAndOpenAccessibility) {
  auto& world = install_world(two_displays());
  pin_monitor();
  state().take()->message = kEarlier;
  // Unpinning releases the pin and also clears the earlier message.
  unpin(*state().take());
  EXPECT_EQ(status(), MenuStatus::Off);
  EXPECT_EQ(message(), std::nullopt);

  // Unpin also cancels an awaited display.
  state().take()->waiting = RepinTarget{"27-inch Monitor", kMonitorUuid};
  unpin(*state().take());
  EXPECT_EQ(status(), MenuStatus::Off);

  state().take()->message = kEarlier;
  // `open_accessibility` takes no state, so the message is untouched; it logs one prompt request
  // and opens exactly one URL, the settings link.
  open_accessibility();
  EXPECT_EQ(message(), kEarlier);
  EXPECT_EQ(logged(world, "accessibility_prompt").size(), 1u);
  const auto opened = logged(world, "open_url");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["url"], kAccessibilitySettingsLink);
}

}  // namespace
}  // namespace gorvath_kelvo::menu
