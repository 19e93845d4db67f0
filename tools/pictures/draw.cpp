#include "pictures/draw.h"

#include <fcntl.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <numbers>

namespace gorvath_kelvo::platform::sim::pictures {

namespace {

// The menu bar and the menu, in pixels, close to the system's at one pixel per point.
constexpr double kBarHeight = 24;
constexpr double kStatusX = 12;
constexpr double kStatusPadding = 6;
constexpr double kStatusTitleGap = 4;
constexpr double kMenuGap = 3;
constexpr double kMenuPadding = 5;
constexpr double kRowHeight = 22;
constexpr double kSeparatorHeight = 11;
constexpr double kSeparatorInset = 10;
constexpr double kTextX = 21;
constexpr double kTextTrailing = 22;
constexpr double kCheckX = 7;
constexpr double kCheckWidth = 11;
constexpr double kMenuRadius = 6;
constexpr double kMargin = 16;
constexpr double kBottomMargin = 18;
constexpr TextStyle kMenuFont{13.5, false};
// The widest a menu gets, and the widest a status item's title: a longer title, or a
// header's longer label, is cut in the middle with an ellipsis, as the system cuts a menu
// item's title that its menu cannot hold.
constexpr double kMaxMenuWidth = 480;

// The map beside the menu.
constexpr double kMapGap = 20;
constexpr double kMapWidth = 280;
constexpr double kMapPadding = 12;
constexpr double kMapCaption = 24;
constexpr double kMapLegend = 30;
constexpr double kMapRadius = 10;
constexpr double kGuardDepth = 3;
constexpr double kDockThickness = 4;
constexpr TextStyle kCaptionFont{11, true};
constexpr TextStyle kLegendFont{10.5, false};
constexpr TextStyle kDisplayIdFont{11, true};
constexpr TextStyle kDisplayNameFont{10, false};

// What a pin guards, in points, as the program's constraint does.
constexpr double kGuardBand = 2;
constexpr double kGuardEndGap = 8;

struct Rgba {
  double red, green, blue, alpha;
};
constexpr Rgba kLabel{0, 0, 0, 0.85};
constexpr Rgba kSecondaryLabel{0, 0, 0, 0.5};
constexpr Rgba kTertiaryLabel{0, 0, 0, 0.26};
constexpr Rgba kAccent{0, 122 / 255.0, 1, 1};

void set_colour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }
void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

// The system colour a tint names; the label colour for a name the pictures do not know.
Rgba system_colour(const std::optional<std::string>& name) {
  if (name == "controlAccentColor") return kAccent;
  if (name == "secondaryLabelColor") return kSecondaryLabel;
  if (name == "tertiaryLabelColor") return kTertiaryLabel;
  return kLabel;
}

void rounded_rect(cairo_t* cr, Rect r, double radius) {
  radius = std::min({radius, r.width / 2, r.height / 2});
  const double right = r.x + r.width;
  const double bottom = r.y + r.height;
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, r.y + radius, radius, -std::numbers::pi / 2, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, std::numbers::pi / 2);
  cairo_arc(cr, r.x + radius, bottom - radius, radius, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

// write(2) of the whole buffer, resumed after partial writes and EINTR: 0, or the errno.
// The module's own: it links none of the platform code of the program that loads it.
int write_all(int descriptor, const unsigned char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(descriptor, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}

Rect inset(Rect r, double by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

// One Pango context for measuring and drawing alike, so that a text takes on the picture
// exactly the room the layout gave it: unhinted outlines at fractional positions, as the
// system sets text. Made on first use and kept for the process.
PangoContext* text_context() {
  static PangoContext* const context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* made = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(made, FALSE);
    return made;
  }();
  return context;
}

struct LayoutRelease {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using TextLayout = std::unique_ptr<PangoLayout, LayoutRelease>;

// Code points of a text that are laid out from each of its ends: far more than a line
// shows at any width a picture gives it, and few enough that Pango's widths, in ints of
// 1/1024 pixel, cannot overflow.
constexpr std::size_t kLaidFromEachEnd = 1000;

// The text, or for a longer one its first and last kLaidFromEachEnd code points: what any
// ellipsis of it shows.
std::string laid_part(const std::string& text) {
  if (text.size() <= 2 * kLaidFromEachEnd) return text;
  const auto is_lead = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80; };
  std::size_t head = 0;
  for (std::size_t points = 0; head < text.size(); ++head) {
    if (is_lead(head) && points++ == kLaidFromEachEnd) break;
  }
  std::size_t tail = text.size();
  for (std::size_t points = 0; tail > 0 && points < kLaidFromEachEnd;) points += is_lead(--tail) ? 1 : 0;
  if (head >= tail) return text;
  return text.substr(0, head) + text.substr(tail);
}

// A free text font close to the system's, then one that every Debian system has. With a
// `max_width`, a longer text is cut where `ellipsize` says.
TextLayout text_layout(const std::string& whole_text, TextStyle style, double max_width,
                       PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_END) {
  const std::string text = laid_part(whole_text);
  TextLayout layout(pango_layout_new(text_context()));
  PangoFontDescription* font = pango_font_description_from_string("Inter, DejaVu Sans");
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  pango_font_description_set_weight(font, style.semibold ? PANGO_WEIGHT_SEMIBOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  if (max_width > 0) {
    pango_layout_set_width(layout.get(), static_cast<int>(max_width * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), ellipsize);
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  return layout;
}

std::pair<double, double> extent(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

// Draws a text vertically centred in a band, its top on a whole pixel.
void draw_text_centred(cairo_t* cr, const std::string& text, TextStyle style, double x, double band_y,
                       double band_height, double max_width = 0, PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_END) {
  TextLayout layout = text_layout(text, style, max_width, ellipsize);
  const double height = extent(layout.get()).second;
  cairo_move_to(cr, x, std::round(band_y + (band_height - height) / 2));
  pango_cairo_show_layout(cr, layout.get());
}

// The status item's contents: its image in points, then its title.
double status_contents_width(const StatusFace& face) {
  double width = face.rgba.empty() ? 0 : face.width;
  if (face.title) {
    if (width > 0) width += kStatusTitleGap;
    width += std::min(measure_text(*face.title, kMenuFont).first, kMaxMenuWidth);
  }
  return std::ceil(width);
}

// A row's height and the menu width it needs to show all of its title.
std::pair<double, double> row_size(const MenuRow& row) {
  if (row.separator) return {kSeparatorHeight, 0};
  if (row.view) {
    const HeaderView& view = *row.view;
    const double label = measure_text(view.text, {view.font_size, view.semibold}).first;
    return {std::round(view.height), view.label_x + label + view.trailing};
  }
  return {kRowHeight, kTextX + measure_text(row.title, kMenuFont).first + kTextTrailing};
}

// A path through the points, from `offset`.
void polyline(cairo_t* cr, std::initializer_list<Point> points, Point offset = {}) {
  bool first = true;
  for (const Point& p : points) {
    if (first) {
      cairo_move_to(cr, offset.x + p.x, offset.y + p.y);
    } else {
      cairo_line_to(cr, offset.x + p.x, offset.y + p.y);
    }
    first = false;
  }
}

// The symbols the menu's views show, drawn on a 16-unit grid in the current source colour:
// small approximations of the system's symbol images.
void draw_symbol(cairo_t* cr, const std::string& name, Rect box) {
  cairo_save(cr);
  cairo_translate(cr, box.x, box.y);
  cairo_scale(cr, box.width / 16, box.height / 16);
  cairo_set_line_width(cr, 1.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const auto ring = [&] {
    cairo_arc(cr, 8, 8, 6.6, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
  };
  if (name == "pin" || name == "pin.fill") {
    // A pushpin: its head, the flared collar, the needle.
    polyline(cr, {{5.6, 1.6}, {10.4, 1.6}, {10.4, 6.6}, {12.6, 9.6}, {3.4, 9.6}, {5.6, 6.6}});
    cairo_close_path(cr);
    if (name == "pin.fill") cairo_fill_preserve(cr);
    polyline(cr, {{8, 9.6}, {8, 15}});
  } else if (name == "clock") {
    ring();
    polyline(cr, {{8, 4.2}, {8, 8}, {10.8, 9.8}});
  } else if (name == "arrow.right.circle") {
    ring();
    polyline(cr, {{4.6, 8}, {11, 8}});
    polyline(cr, {{8.2, 5.1}, {11.1, 8}, {8.2, 10.9}});
  } else if (name == "checkmark") {
    cairo_set_line_width(cr, 1.9);
    polyline(cr, {{3, 8.6}, {6.6, 12.2}, {13.2, 3.8}});
  } else if (name == "exclamationmark.triangle") {
    polyline(cr, {{8, 1.8}, {15, 14}, {1, 14}});
    cairo_close_path(cr);
    polyline(cr, {{8, 6}, {8, 9.6}});
    cairo_stroke(cr);
    cairo_arc(cr, 8, 11.8, 0.9, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void draw_background(cairo_t* cr, const Layout& layout) {
  cairo_pattern_t* wallpaper = cairo_pattern_create_linear(0, 0, 0, layout.height);
  cairo_pattern_add_color_stop_rgb(wallpaper, 0, 0.86, 0.89, 0.94);
  cairo_pattern_add_color_stop_rgb(wallpaper, 1, 0.76, 0.81, 0.89);
  cairo_set_source(cr, wallpaper);
  cairo_paint(cr);
  cairo_pattern_destroy(wallpaper);
  cairo_rectangle(cr, layout.bar.x, layout.bar.y, layout.bar.width, layout.bar.height);
  cairo_set_source_rgba(cr, 0.97, 0.97, 0.98, 0.9);
  cairo_fill(cr);
}

// A template image is ink: its alpha in the menu bar's label colour. Any other image shows
// its own colours.
void draw_status_image(cairo_t* cr, const StatusFace& face, double x, double y) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, face.pixel_width);
  std::vector<unsigned char> argb(static_cast<std::size_t>(stride) * static_cast<std::size_t>(face.pixel_height));
  for (int row = 0; row < face.pixel_height; ++row) {
    for (int column = 0; column < face.pixel_width; ++column) {
      const unsigned char* in = &face.rgba[(static_cast<std::size_t>(row) * face.pixel_width + column) * 4];
      const unsigned alpha = in[3];
      const auto premultiplied = [&](unsigned char channel) {
        return static_cast<std::uint32_t>((channel * alpha + 127) / 255);
      };
      const std::uint32_t pixel =
          (alpha << 24) | (premultiplied(in[0]) << 16) | (premultiplied(in[1]) << 8) | premultiplied(in[2]);
      std::memcpy(&argb[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column) * 4], &pixel, 4);
    }
  }
  cairo_surface_t* image = cairo_image_surface_create_for_data(argb.data(), CAIRO_FORMAT_ARGB32, face.pixel_width,
                                                               face.pixel_height, stride);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, face.pixel_width / face.width, face.pixel_height / face.height);
  cairo_matrix_translate(&matrix, -x, -y);
  cairo_pattern_set_matrix(pattern, &matrix);
  if (face.is_template) {
    set_colour(cr, kLabel);
    cairo_mask(cr, pattern);
  } else {
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, x, y, face.width, face.height);
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(image);
}

void draw_status_item(cairo_t* cr, const StatusFace& face, const Layout& layout) {
  // The menu is open: the item is highlighted.
  rounded_rect(cr, layout.status_item, 4);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.1);
  cairo_fill(cr);
  double x = layout.status_item.x + kStatusPadding;
  if (!face.rgba.empty()) {
    draw_status_image(cr, face, x, std::round((kBarHeight - face.height) / 2));
    x += face.width + kStatusTitleGap;
  }
  if (face.title) {
    set_colour(cr, kLabel);
    draw_text_centred(cr, *face.title, kMenuFont, x, 0, kBarHeight, kMaxMenuWidth);
  }
}

void draw_menu(cairo_t* cr, const Scene& scene, const Layout& layout) {
  const Rect& menu = layout.menu;
  // A soft shadow: rings of faint shade spreading below the menu.
  for (int ring = 10; ring >= 1; --ring) {
    rounded_rect(cr, {menu.x - ring, menu.y - ring + 3, menu.width + 2 * ring, menu.height + 2 * ring},
                 kMenuRadius + ring);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.012);
    cairo_fill(cr);
  }
  rounded_rect(cr, menu, kMenuRadius);
  cairo_set_source_rgba(cr, 0.945, 0.945, 0.95, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  rounded_rect(cr, inset(menu, 1), kMenuRadius - 1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_stroke(cr);

  for (std::size_t i = 0; i < scene.menu.size() && i < layout.rows.size(); ++i) {
    const MenuRow& row = scene.menu[i];
    const RowBox& box = layout.rows[i];
    if (row.separator) {
      const double y = box.row.y + std::floor(box.row.height / 2) + 0.5;
      cairo_move_to(cr, box.row.x + kSeparatorInset, y);
      cairo_line_to(cr, box.row.x + box.row.width - kSeparatorInset, y);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.1);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      continue;
    }
    if (row.view) {
      // A custom view is all the row shows: no title, no checkmark.
      const HeaderView& view = *row.view;
      if (view.symbol) {
        set_colour(cr, system_colour(view.tint));
        const Rect& f = view.symbol_frame;
        draw_symbol(cr, *view.symbol, {box.row.x + f.x, box.row.y + f.y, f.width, f.height});
      }
      set_colour(cr, kLabel);
      draw_text_centred(cr, view.text, {view.font_size, view.semibold}, box.row.x + view.label_x, box.row.y,
                        box.row.height, std::max(box.row.width - view.label_x - view.trailing, 1.0),
                        PANGO_ELLIPSIZE_MIDDLE);
      continue;
    }
    set_colour(cr, row.enabled ? kLabel : kTertiaryLabel);
    if (row.checked) {
      const double size = box.check.width;
      draw_symbol(cr, "checkmark", {box.check.x, std::round(box.check.y + (box.check.height - size) / 2), size, size});
    }
    draw_text_centred(cr, row.title, kMenuFont, box.text.x, box.text.y, box.text.height,
                      box.row.width - kTextX - kTextTrailing, PANGO_ELLIPSIZE_MIDDLE);
  }
}

Rect to_map(const Layout& layout, Rect r) {
  return {layout.map_origin.x + layout.map_scale * r.x, layout.map_origin.y + layout.map_scale * r.y,
          layout.map_scale * r.width, layout.map_scale * r.height};
}

// A rectangle with its edges on whole pixels.
Rect snapped(Rect r) {
  const double left = std::round(r.x);
  const double top = std::round(r.y);
  return {left, top, std::round(r.x + r.width) - left, std::round(r.y + r.height) - top};
}

// The Dock's bar: its tile list on the map, at least kDockThickness pixels deep, one pixel
// in from its edge of the display.
std::optional<Rect> dock_bar(const DesktopMap& map, const Layout& layout, Rect display) {
  if (!map.dock_frame) return std::nullopt;
  Rect bar = snapped(to_map(layout, *map.dock_frame));
  const double thickness = std::max(kDockThickness, map.edge == DesktopMap::Edge::Bottom ? bar.height : bar.width);
  switch (map.edge) {
    case DesktopMap::Edge::Bottom:
      bar.height = thickness;
      bar.y = display.y + display.height - 1 - thickness;
      break;
    case DesktopMap::Edge::Left:
      bar.width = thickness;
      bar.x = display.x + 1;
      break;
    case DesktopMap::Edge::Right:
      bar.width = thickness;
      bar.x = display.x + display.width - 1 - thickness;
      break;
  }
  // The bar stays inside its display whatever the scale.
  const double left = std::max(bar.x, display.x + 1);
  const double top = std::max(bar.y, display.y + 1);
  const double right = std::min(bar.x + bar.width, display.x + display.width - 1);
  const double bottom = std::min(bar.y + bar.height, display.y + display.height - 1);
  if (right <= left || bottom <= top) return std::nullopt;
  return Rect{left, top, right - left, bottom - top};
}

// A guarded strip on the map: its true extent along the edge, kGuardDepth pixels deep into
// its display so that it can be seen.
Rect guard_on_map(const Layout& layout, Rect strip, DesktopMap::Edge edge) {
  Rect r = to_map(layout, strip);
  switch (edge) {
    case DesktopMap::Edge::Bottom: return snapped({r.x, r.y + r.height - kGuardDepth, r.width, kGuardDepth});
    case DesktopMap::Edge::Left: return snapped({r.x, r.y, kGuardDepth, r.height});
    case DesktopMap::Edge::Right: return snapped({r.x + r.width - kGuardDepth, r.y, kGuardDepth, r.height});
  }
  return r;
}

void pointer_path(cairo_t* cr, Point tip) {
  polyline(cr, {{0, 0}, {0, 12.5}, {3.1, 9.7}, {5.2, 14.4}, {7.1, 13.6}, {5.1, 9}, {9, 9}}, tip);
  cairo_close_path(cr);
}

void draw_legend_swatch(cairo_t* cr, double& x, double y, Colour colour, const std::string& text) {
  rounded_rect(cr, {x, y - 2, 14, 4}, 1);
  set_colour(cr, colour);
  cairo_fill(cr);
  x += 19;
  set_colour(cr, kSecondaryLabel);
  draw_text_centred(cr, text, kLegendFont, x, y - 8, 16);
  x += measure_text(text, kLegendFont).first + 14;
}

void draw_map(cairo_t* cr, const DesktopMap& map, const Layout& layout) {
  rounded_rect(cr, layout.map, kMapRadius);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  set_colour(cr, kSecondaryLabel);
  draw_text_centred(cr, "Desktop", kCaptionFont, layout.map.x + kMapPadding, layout.map.y + 4, kMapCaption - 4);

  if (layout.displays.empty()) {
    set_colour(cr, kTertiaryLabel);
    draw_text_centred(cr, "No display", kMenuFont, layout.map_area.x, layout.map_area.y, layout.map_area.height);
  }
  for (std::size_t i = 0; i < layout.displays.size(); ++i) {
    const auto& [id, r] = layout.displays[i];
    const MapDisplay& display = map.displays[i];
    cairo_pattern_t* wallpaper = cairo_pattern_create_linear(0, r.y, 0, r.y + r.height);
    cairo_pattern_add_color_stop_rgb(wallpaper, 0, 0.42, 0.62, 0.94);
    cairo_pattern_add_color_stop_rgb(wallpaper, 1, 0.24, 0.44, 0.82);
    rounded_rect(cr, r, 2);
    cairo_set_source(cr, wallpaper);
    cairo_fill(cr);
    cairo_pattern_destroy(wallpaper);
    rounded_rect(cr, inset(r, 0.5), 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    const std::string number = std::to_string(id);
    const double id_height = measure_text(number, kDisplayIdFont).second;
    const double name_height = measure_text(display.name, kDisplayNameFont).second;
    const bool with_name = r.height >= id_height + name_height + 8;
    const double text_top = r.y + (r.height - id_height - (with_name ? name_height : 0)) / 2 - 2;
    cairo_set_source_rgb(cr, 1, 1, 1);
    const auto centred = [&](const std::string& text, TextStyle style, double y) {
      const double width = std::min(measure_text(text, style).first, r.width - 8);
      TextLayout laid = text_layout(text, style, r.width - 8);
      cairo_move_to(cr, std::round(r.x + (r.width - width) / 2), std::round(y));
      pango_cairo_show_layout(cr, laid.get());
    };
    centred(number, kDisplayIdFont, text_top);
    if (with_name) centred(display.name, kDisplayNameFont, text_top + id_height);
  }
  for (std::size_t i = 0; i < layout.displays.size(); ++i) {
    if (map.displays[i].id != map.dock_display) continue;
    if (auto bar = dock_bar(map, layout, layout.displays[i].second)) {
      cairo_rectangle(cr, bar->x, bar->y, bar->width, bar->height);
      set_colour(cr, kDockColour);
      cairo_fill(cr);
    }
    break;
  }
  for (const Rect& strip : guarded_strips(map)) {
    const Rect r = guard_on_map(layout, strip, map.edge);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    set_colour(cr, kGuardColour);
    cairo_fill(cr);
  }
  if (!layout.displays.empty()) {
    const Point tip{layout.map_origin.x + layout.map_scale * map.pointer.x,
                    layout.map_origin.y + layout.map_scale * map.pointer.y};
    // The pointer is cut off where the displays end, as on a screen.
    cairo_save(cr);
    for (const auto& [id, r] : layout.displays) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
    pointer_path(cr, {std::round(tip.x) + 0.5, std::round(tip.y) + 0.5});
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  double x = layout.map.x + kMapPadding;
  const double y = layout.map.y + layout.map.height - kMapLegend / 2;
  draw_legend_swatch(cr, x, y, kDockColour, "Dock");
  if (map.pinned) draw_legend_swatch(cr, x, y, kGuardColour, "guarded by the pin");
}

// Takes [from, to) out of the half-open intervals.
void subtract(std::vector<std::pair<double, double>>& intervals, double from, double to) {
  std::vector<std::pair<double, double>> out;
  for (const auto& [a, b] : intervals) {
    if (to <= a || from >= b) {
      out.emplace_back(a, b);
      continue;
    }
    if (a < from) out.emplace_back(a, from);
    if (to < b) out.emplace_back(to, b);
  }
  intervals = std::move(out);
}

}  // namespace

std::pair<double, double> measure_text(const std::string& text, TextStyle style) {
  TextLayout layout = text_layout(text, style, 0);
  return extent(layout.get());
}

void draw_text(cairo_t* cr, const std::string& text, TextStyle style, double x, double y, double max_width) {
  TextLayout layout = text_layout(text, style, max_width);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
}

std::vector<Rect> guarded_strips(const DesktopMap& map) {
  std::vector<Rect> strips;
  if (!map.pinned) return strips;
  for (const MapDisplay& display : map.displays) {
    if (display.id == map.dock_display) continue;
    const Rect& b = display.bounds;
    const bool across = map.edge == DesktopMap::Edge::Bottom;
    // The edge line, and the coordinate just past it where another display may continue.
    const double line = map.edge == DesktopMap::Edge::Left    ? b.x
                        : map.edge == DesktopMap::Edge::Right ? b.x + b.width
                                                              : b.y + b.height;
    const double past = map.edge == DesktopMap::Edge::Left ? b.x - 1 : line;
    const double start = across ? b.x : b.y;
    const double length = across ? b.width : b.height;
    std::vector<std::pair<double, double>> free{{start + kGuardEndGap, start + length - kGuardEndGap}};
    for (const MapDisplay& other : map.displays) {
      const Rect& o = other.bounds;
      const bool continues = across ? (o.y <= past && past < o.y + o.height) : (o.x <= past && past < o.x + o.width);
      if (continues) subtract(free, across ? o.x : o.y, across ? o.x + o.width : o.y + o.height);
    }
    for (const auto& [from, to] : free) {
      if (to <= from) continue;
      switch (map.edge) {
        case DesktopMap::Edge::Bottom: strips.push_back({from, line - kGuardBand, to - from, kGuardBand}); break;
        case DesktopMap::Edge::Left: strips.push_back({line, from, kGuardBand, to - from}); break;
        case DesktopMap::Edge::Right: strips.push_back({line - kGuardBand, from, kGuardBand, to - from}); break;
      }
    }
  }
  return strips;
}

Layout lay_out(const Scene& scene) {
  Layout layout;
  if (scene.status) {
    layout.status_item = {kStatusX, 1, status_contents_width(*scene.status) + 2 * kStatusPadding, kBarHeight - 2};
  }

  double menu_width = 0;
  double y = kBarHeight + kMenuGap + kMenuPadding;
  std::vector<double> heights;
  for (const MenuRow& row : scene.menu) {
    const auto [height, width] = row_size(row);
    heights.push_back(height);
    menu_width = std::max(menu_width, width);
  }
  menu_width = std::ceil(std::min(menu_width, kMaxMenuWidth));
  for (double height : heights) {
    RowBox box;
    box.row = {kStatusX, y, menu_width, height};
    box.check = {kStatusX + kCheckX, y, kCheckWidth, height};
    box.text = {kStatusX + kTextX, y, menu_width - kTextX - kMenuPadding, height};
    layout.rows.push_back(box);
    y += height;
  }
  const double menu_top = kBarHeight + kMenuGap;
  layout.menu = {kStatusX, menu_top, menu_width, y + kMenuPadding - menu_top};
  double right = layout.menu.x + layout.menu.width;

  if (scene.map) {
    layout.map = {right + kMapGap, menu_top, kMapWidth, layout.menu.height};
    layout.map_area = {layout.map.x + kMapPadding, layout.map.y + kMapCaption, kMapWidth - 2 * kMapPadding,
                       layout.map.height - kMapCaption - kMapLegend};
    const auto& displays = scene.map->displays;
    if (!displays.empty()) {
      double left = displays.front().bounds.x;
      double top = displays.front().bounds.y;
      double far_right = left;
      double bottom = top;
      for (const MapDisplay& d : displays) {
        left = std::min(left, d.bounds.x);
        top = std::min(top, d.bounds.y);
        far_right = std::max(far_right, d.bounds.x + d.bounds.width);
        bottom = std::max(bottom, d.bounds.y + d.bounds.height);
      }
      const double width = std::max(far_right - left, 1.0);
      const double height = std::max(bottom - top, 1.0);
      const Rect& area = layout.map_area;
      layout.map_scale = std::min(area.width / width, area.height / height);
      layout.map_origin = {area.x + (area.width - layout.map_scale * width) / 2 - layout.map_scale * left,
                           area.y + (area.height - layout.map_scale * height) / 2 - layout.map_scale * top};
      for (const MapDisplay& d : displays) layout.displays.emplace_back(d.id, snapped(to_map(layout, d.bounds)));
    }
    right = layout.map.x + layout.map.width;
  }

  layout.width = static_cast<int>(std::ceil(right + kMargin));
  layout.height = static_cast<int>(std::ceil(layout.menu.y + layout.menu.height + kBottomMargin));
  layout.bar = {0, 0, static_cast<double>(layout.width), kBarHeight};
  return layout;
}

void draw(cairo_t* cr, const Scene& scene, const Layout& layout) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, layout.width, layout.height);
  cairo_clip(cr);
  draw_background(cr, layout);
  if (scene.status) draw_status_item(cr, *scene.status, layout);
  draw_menu(cr, scene, layout);
  if (scene.map) draw_map(cr, *scene.map, layout);
  cairo_restore(cr);
}

namespace {

// What may stand under a file's name and be replaced by a new file: nothing, a file, a link
// (its target is left alone) or a FIFO (nothing waits for a reader). A directory, a device
// or a socket is not a picture's to replace: renaming over a device node would take the
// node away (a /dev/null given as the output), so it is left as it is and the write refused.
Status replaceable(const std::string& path) {
  struct stat standing {};
  if (::lstat(path.c_str(), &standing) != 0) return {};  // nothing there, or the write says why
  if (S_ISDIR(standing.st_mode)) return fail("is a directory, not replaced");
  if (S_ISCHR(standing.st_mode) || S_ISBLK(standing.st_mode)) return fail("is a device, not replaced");
  if (S_ISSOCK(standing.st_mode)) return fail("is a socket, not replaced");
  return {};
}

}  // namespace

Result<std::string> write_png_beside(cairo_surface_t* surface, const std::string& path) {
  if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
    return fail(cairo_status_to_string(status));
  }
  if (Status standing = replaceable(path); !standing) return fail(standing.error());
  // A name of its own beside the final one, hidden, made afresh: with the permissions a new
  // file gets there (the umask), and never anything that stood there before.
  static std::atomic<unsigned> made{0};
  const std::filesystem::path final_path(path);
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0; ++attempt) {
    temporary = (final_path.parent_path() / ("." + final_path.filename().string() + ".tmp-" +
                                             std::to_string(::getpid()) + "-" + std::to_string(made++)))
                    .string();
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && (errno != EEXIST || attempt == 100)) return fail(std::strerror(errno));
  }
  struct Sink {
    int descriptor;
    int error;
  } sink{descriptor, 0};
  const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
    auto* to = static_cast<Sink*>(closure);
    to->error = write_all(to->descriptor, data, length);
    return to->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
  };
  const cairo_status_t written = cairo_surface_write_to_png_stream(surface, write, &sink);
  const int close_error = ::close(descriptor) == 0 ? 0 : errno;
  if (written != CAIRO_STATUS_SUCCESS || close_error != 0) {
    ::unlink(temporary.c_str());
    if (sink.error != 0) return fail(std::strerror(sink.error));
    return fail(written != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(written) : std::strerror(close_error));
  }
  return temporary;
}

Status put_in_place(const std::string& temporary, const std::string& path) {
  // Looked at again: something may have come under the name while the file was written.
  if (Status standing = replaceable(path); !standing) {
    ::unlink(temporary.c_str());
    return standing;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(std::strerror(error));
  }
  return {};
}

Status write_png(cairo_surface_t* surface, const std::string& path) {
  auto temporary = write_png_beside(surface, path);
  if (!temporary) return fail(temporary.error());
  return put_in_place(*temporary, path);
}

Status write_picture(const Scene& scene, const std::string& path) {
  const Layout layout = lay_out(scene);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  draw(cr, scene, layout);
  cairo_destroy(cr);
  Status written = write_png(surface, path);
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace gorvath_kelvo::platform::sim::pictures
