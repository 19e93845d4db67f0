#include "menu/menu_view.h"

#include <string>
#include <utility>
#include <vector>

#include "menu/selectors.h"
#include "menu/snapshot.h"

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
    platform::Color tint =
        header.tint == Tint::Accent ? platform::color_control_accent_color() : platform::color_secondary_label_color();
    platform::image_view_set_content_tint_color(image_view.get(), tint.get());
    platform::view_set_accessibility_element(image_view.get(), false);
    platform::view_add_subview(container.get(), image_view.get());
  }
  return container;
}

platform::Selector selector_of(Action action) {
  switch (action) {
    case Action::SelectDisplay: return platform::sel_register_name(kSelectDisplay);
    case Action::Unpin: return platform::sel_register_name(kUnpin);
    case Action::OpenAccessibility: return platform::sel_register_name(kOpenAccessibility);
    case Action::Quit: return platform::sel_register_name(kQuit);
    case Action::OpenAtLogin: return platform::sel_register_name(kOpenAtLogin);
    case Action::None: break;
  }
  return nullptr;
}

// A new menu item aimed at `target`: the title, the action (null for none), no key
// equivalent, enabled exactly when it has an action.
platform::MenuItem item(ObjcObject* target, std::string_view title, platform::Selector action) {
  platform::MenuItem entry = platform::menu_item_init_with_title(title, action, "");
  platform::menu_item_set_enabled(entry.get(), action != nullptr);
  platform::menu_item_set_target(entry.get(), target);
  return entry;
}

}  // namespace

void render(MenuObject* menu, const MenuContents& contents, ObjcObject* target) {
  {
    platform::MenuItem header = item(target, contents.header.text, nullptr);
    platform::View view = header_view(contents.header);
    platform::menu_item_set_view(header.get(), view.get());
    platform::menu_add_item(menu, header.get());
  }
  for (const Line& line : contents.lines) {
    platform::MenuItem entry =
        line.separator ? platform::menu_item_separator_item() : item(target, line.title, selector_of(line.action));
    if (line.display) platform::menu_item_set_tag(entry.get(), static_cast<long>(*line.display));
    if (line.checked) platform::menu_item_set_state(entry.get(), platform::ControlState::On);
    platform::menu_add_item(menu, entry.get());
  }
}

void populate(MenuObject* menu, const MenuState& state, Opening opening, ObjcObject* target) {
  MenuFacts facts = MenuFacts::of(state);
  facts.trusted = opening.trusted;
  facts.posting_refused = opening.posting_refused;
  facts.login_item = opening.login_item;
  facts.displays = std::move(opening.displays);
  if (facts.displays) {
    const std::vector<platform::ScreenRef> screens = platform::screen_screens();
    for (const layout::Screen& screen : facts.displays->screens) facts.names.push_back(screen_name(screens, screen.id));
  }
  render(menu, contents_of(facts), target);
}

}  // namespace gorvath_kelvo::menu
