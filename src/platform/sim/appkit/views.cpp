// Views, labels, fonts, colours, symbol images and image views of the simulated
// application framework.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/sim/appkit/application.h"
#include "platform/sim/appkit/images.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/registry.h"

namespace gorvath_kelvo::platform {

struct ColorObject {
  std::atomic<long> references{1};
  std::string name;
};

struct FontObject {
  std::atomic<long> references{1};
  double size = 0;
  FontWeight weight = FontWeight::Regular;
};

struct ViewObject {
  enum class Kind { Plain, Label, ImageView };

  std::atomic<long> references{1};
  Kind kind = Kind::Plain;
  Rect frame;
  std::vector<ViewObject*> subviews;
  bool accessibility_element = false;
  // Labels.
  std::string text;
  ColorObject* text_color = nullptr;
  FontObject* font = nullptr;
  // Image views.
  ImageObject* image = nullptr;
  ColorObject* tint = nullptr;
};

namespace {

// The system font's size when a label gets no other (NSFont systemFontSize).
constexpr double kSystemFontSize = 13;

// The sim's own text metrics: every character (Unicode code point) advances 7/12 of the
// font's size, whatever its weight, and a line is 4/3 of the size high. At 12 points that
// is 7 points per character and 16 points of height.
constexpr double kAdvancePerPoint = 7.0 / 12.0;
constexpr double kLineHeightPerPoint = 4.0 / 3.0;

// The system's symbol images, as far as the simulated system draws them.
constexpr std::string_view kSymbols[] = {"pin",   "pin.fill",  "arrow.right.circle",
                                         "clock", "checkmark", "exclamationmark.triangle"};
constexpr double kSymbolSize = 16;

// Symbol images are made once per name and kept for the life of the process, as the
// system caches them; so an image's address names its symbol for as long as it exists.
struct SymbolImages {
  std::mutex mutex;
  std::map<std::string, ImageObject*, std::less<>> by_name;
  std::map<const ImageObject*, std::string> names;
};

SymbolImages& symbol_images() { return sim::immortal<SymbolImages>(); }

ColorObject* retain(ColorObject* color) {
  if (color != nullptr) sim::add_reference(color);
  return color;
}

FontObject* retain(FontObject* font) {
  if (font != nullptr) sim::add_reference(font);
  return font;
}

Color named_color(std::string_view name) {
  sim::autoreleased("NSColor");
  return Color(new ColorObject{{1}, std::string(name)});
}

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

void fit_label(ViewObject* label) {
  const double size = label->font != nullptr ? label->font->size : kSystemFontSize;
  label->frame.width = static_cast<double>(code_points(label->text)) * size * kAdvancePerPoint;
  label->frame.height = size * kLineHeightPerPoint;
}

std::optional<std::string> symbol_name(const ImageObject* image) {
  auto& symbols = symbol_images();
  std::lock_guard lock(symbols.mutex);
  auto it = symbols.names.find(image);
  if (it == symbols.names.end()) return std::nullopt;
  return it->second;
}

}  // namespace

void color_release(ColorObject* color) {
  if (sim::drop_reference(color)) delete color;
}

void font_release(FontObject* font) {
  if (sim::drop_reference(font)) delete font;
}

void view_release(ViewObject* view) {
  if (!sim::drop_reference(view)) return;
  for (ViewObject* subview : view->subviews) view_release(subview);
  if (view->text_color != nullptr) color_release(view->text_color);
  if (view->font != nullptr) font_release(view->font);
  if (view->image != nullptr) image_release(view->image);
  if (view->tint != nullptr) color_release(view->tint);
  delete view;
}

View view_init_with_frame(Rect frame) {
  auto* view = new ViewObject;
  view->frame = frame;
  return View(view);
}

Rect view_frame(const ViewObject* view) { return view->frame; }

void view_set_frame_origin(ViewObject* view, Point origin) {
  view->frame.x = origin.x;
  view->frame.y = origin.y;
}

void view_set_frame(ViewObject* view, Rect frame) { view->frame = frame; }

void view_add_subview(ViewObject* view, ViewObject* subview) {
  for (const ViewObject* existing : view->subviews) {
    if (existing == subview) return;
  }
  view->subviews.push_back(sim::retain(subview));
}

void view_set_accessibility_element(ViewObject* view, bool is_element) { view->accessibility_element = is_element; }

Color color_label_color() { return named_color("labelColor"); }
Color color_secondary_label_color() { return named_color("secondaryLabelColor"); }
Color color_control_accent_color() { return named_color("controlAccentColor"); }

Font font_system_font_of_size(double size, FontWeight weight) {
  sim::autoreleased("NSFont");
  return Font(new FontObject{{1}, size, weight});
}

View text_field_label_with_string(std::string_view text) {
  sim::autoreleased("NSTextField");
  auto* label = new ViewObject;
  label->kind = ViewObject::Kind::Label;
  label->text = std::string(text);
  label->accessibility_element = true;
  fit_label(label);
  return View(label);
}

void text_field_set_text_color(ViewObject* label, ColorObject* color) {
  ColorObject* previous = std::exchange(label->text_color, retain(color));
  if (previous != nullptr) color_release(previous);
}

void control_set_font(ViewObject* control, FontObject* font) {
  FontObject* previous = std::exchange(control->font, retain(font));
  if (previous != nullptr) font_release(previous);
}

void control_size_to_fit(ViewObject* control) {
  if (control->kind == ViewObject::Kind::Label) fit_label(control);
}

Image image_with_system_symbol_name(std::string_view name, std::optional<std::string_view>) {
  sim::autoreleased("NSImage");
  bool known = false;
  for (auto symbol : kSymbols) known = known || symbol == name;
  if (!known) return Image();
  auto& symbols = symbol_images();
  std::lock_guard lock(symbols.mutex);
  auto it = symbols.by_name.find(name);
  if (it == symbols.by_name.end()) {
    auto* image = new ImageObject;
    image->facts.index = -1;
    image->facts.pixel_width = image->facts.pixel_height = static_cast<int>(kSymbolSize * 2);
    image->facts.width = image->facts.height = kSymbolSize;
    image->facts.is_template = true;
    it = symbols.by_name.emplace(std::string(name), image).first;
    symbols.names.emplace(image, std::string(name));
  }
  return Image(sim::retain(it->second));
}

View image_view_with_image(ImageObject* image) {
  sim::autoreleased("NSImageView");
  auto* view = new ViewObject;
  view->kind = ViewObject::Kind::ImageView;
  view->accessibility_element = true;
  if (image != nullptr) {
    view->image = sim::retain(image);
    view->frame = Rect{0, 0, image->facts.width, image->facts.height};
  }
  return View(view);
}

void image_view_set_content_tint_color(ViewObject* image_view, ColorObject* color) {
  ColorObject* previous = std::exchange(image_view->tint, retain(color));
  if (previous != nullptr) color_release(previous);
}

namespace sim {

ViewObject* retain(ViewObject* view) {
  sim::add_reference(view);
  return view;
}

ViewFacts view_facts(const ViewObject* view) {
  ViewFacts facts;
  facts.kind = view->kind == ViewObject::Kind::Label       ? ViewFacts::Kind::Label
               : view->kind == ViewObject::Kind::ImageView ? ViewFacts::Kind::ImageView
                                                           : ViewFacts::Kind::View;
  facts.frame = view->frame;
  facts.accessibility_element = view->accessibility_element;
  facts.text = view->text;
  if (view->text_color != nullptr) facts.text_color = view->text_color->name;
  if (view->font != nullptr) {
    facts.font_size = view->font->size;
    facts.font_weight = view->font->weight;
  }
  if (view->image != nullptr) facts.symbol = symbol_name(view->image);
  if (view->tint != nullptr) facts.tint = view->tint->name;
  for (const ViewObject* subview : view->subviews) facts.subviews.push_back(view_facts(subview));
  return facts;
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
