#include "menu/contents.h"

#include <string>

#include "dock/dock.h"
#include "layout/screen.h"
#include "menu/actions.h"
#include "menu/controller.h"
#include "menu/dock_menu.h"
#include "menu/snapshot.h"
#include "menu/texts.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::MenuObject;
using platform::ObjcObject;

// Layout of the status header, in points.
constexpr double kHeaderHeight = 30;
constexpr double kLabelInset = 35;
constexpr double kTrailingInset = 16;
constexpr double kFontSize = 12;
constexpr platform::Rect kSymbolFrame{15, 8, 14, 14};

enum class Tint { Accent, Secondary };

struct Header {
  std::string text;
  std::string_view symbol;
  Tint tint;
  bool pinned;
};

Header header_for(const MenuState& state) {
  if (state.pin && state.pin->active()) {
    return {text::fill(kPinnedTo, {state.pin->name()}), "pin.fill", Tint::Accent, true};
  }
  if (state.pin) return {text::fill(kMovingDockTo, {state.pin->name()}), "arrow.right.circle", Tint::Secondary, false};
  if (state.waiting) return {text::fill(kWaitingFor, {state.waiting->name}), "clock", Tint::Secondary, false};
  return {std::string(kPinningOff), "pin", Tint::Secondary, false};
}

// The header's view: the label, sized to fit, and the tinted symbol to its left.
platform::View header_view(const Header& header) {
  platform::View label = platform::text_field_label_with_string(header.text);
  platform::Font font = platform::font_system_font_of_size(kFontSize, platform::FontWeight::Semibold);
  platform::control_set_font(label.get(), font.get());
  platform::Color text_color = platform::color_label_color();
  platform::text_field_set_text_color(label.get(), text_color.get());
  platform::control_size_to_fit(label.get());
  const platform::Rect fitted = platform::view_frame(label.get());
  platform::view_set_frame_origin(label.get(), {kLabelInset, (kHeaderHeight - fitted.height) * 0.5});

  platform::View container =
      platform::view_init_with_frame({0, 0, fitted.width + kLabelInset + kTrailingInset, kHeaderHeight});
  platform::view_add_subview(container.get(), label.get());

  platform::Image symbol = platform::image_with_system_symbol_name(header.symbol, std::nullopt);
  if (symbol) {
    platform::View image_view = platform::image_view_with_image(symbol.get());
    platform::view_set_frame(image_view.get(), kSymbolFrame);
    platform::Color tint = header.tint == Tint::Accent ? platform::color_control_accent_color()
                                                       : platform::color_secondary_label_color();
    platform::image_view_set_content_tint_color(image_view.get(), tint.get());
    platform::view_set_accessibility_element(image_view.get(), false);
    platform::view_add_subview(container.get(), image_view.get());
  }
  return container;
}

void add(MenuObject* menu, ObjcObject* controller, std::string_view title, std::string_view action = {}) {
  platform::MenuItem entry = item(controller, title, action.empty() ? nullptr : platform::sel_register_name(action));
  platform::menu_add_item(menu, entry.get());
}

void add_separator(MenuObject* menu) {
  platform::MenuItem separator = platform::menu_item_separator_item();
  platform::menu_add_item(menu, separator.get());
}

}  // namespace

platform::MenuItem item(ObjcObject* controller, std::string_view title, platform::Selector action) {
  platform::MenuItem entry = platform::menu_item_init_with_title(title, action, "");
  platform::menu_item_set_enabled(entry.get(), action != nullptr);
  platform::menu_item_set_target(entry.get(), controller);
  return entry;
}

void populate(ObjcObject* controller, MenuObject* menu) {
  platform::menu_remove_all_items(menu);
  release_if_displays_changed(controller);
  auto state = controller_state(controller).take();

  if (state->pin && dock::dock_pid() != state->pin->dock_process_id()) release_for_dock_restart(*state);
  state->refresh();
  const bool trusted = dock::is_trusted();
  if (trusted && state->message == kAllowAccessibilityMessage) state->message.reset();

  const Header header = header_for(*state);
  {
    platform::MenuItem entry = item(controller, header.text, nullptr);
    platform::View view = header_view(header);
    platform::menu_item_set_view(entry.get(), view.get());
    platform::menu_add_item(menu, entry.get());
  }
  if (state->message) add(menu, controller, *state->message);

  auto displays = Displays::read();
  std::optional<std::string> reason;
  if (!displays) {
    reason = displays.error();
  } else if (auto unmet = displays->unmet_condition()) {
    reason = std::string(*unmet);
  }
  // A message that says the same (an automatic repin that met the same condition) is shown
  // once.
  if (reason && reason != state->message) add(menu, controller, *reason);
  if (!trusted) add(menu, controller, kAllowAccessibilityLine);
  add_separator(menu);

  if (displays) {
    const bool selectable = !displays->unmet_condition();
    const std::vector<platform::ScreenRef> screens = platform::screen_screens();
    const platform::Selector select = platform::sel_register_name(kSelectDisplay);
    for (const layout::Screen& screen : displays->screens) {
      std::string title = screen_name(screens, screen.id);
      const bool blocked = layout::edge_midpoint_shared(displays->screens, screen, displays->edge);
      if (blocked) title += kEdgeBlockedSuffix;
      platform::MenuItem entry = item(controller, title, !blocked && selectable ? select : nullptr);
      platform::menu_item_set_tag(entry.get(), static_cast<long>(screen.id));
      if (header.pinned && state->pin->display_id() == screen.id) {
        platform::menu_item_set_state(entry.get(), platform::ControlState::On);
      }
      platform::menu_add_item(menu, entry.get());
    }
  }
  add_separator(menu);

  if (!trusted) add(menu, controller, kOpenAccessibilityItem, kOpenAccessibility);
  if (state->waiting) {
    add(menu, controller, kCancelAutoRepinItem, kUnpin);
  } else if (state->pin) {
    add(menu, controller, kUnpinItem, kUnpin);
  }
  add(menu, controller, kQuitItem, kQuit);
}

}  // namespace gorvath_kelvo::menu
