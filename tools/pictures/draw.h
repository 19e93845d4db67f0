#pragma once

// Drawing a scene: the menu bar strip with the status item, the open menu as the menu lays
// it out, and the map of the desktop beside it. Cairo draws, Pango sets the text. One pixel
// is one point.

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/sim/pictures/scene.h"

namespace gorvath_kelvo::platform::sim::pictures {

/// An opaque colour, 8 bits a channel.
struct Colour {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

/// The Dock's bar on the map, and the guarded strips of a pin: colours used by nothing else
/// inside the map's display area.
inline constexpr Colour kDockColour{40, 44, 52};
inline constexpr Colour kGuardColour{255, 149, 0};

/// One menu item's place.
struct RowBox {
  /// The whole row, as wide as the menu.
  Rect row;
  /// Where a checkmark goes.
  Rect check;
  /// Where a plain item's title goes (for a custom view: the whole view).
  Rect text;
};

/// Where everything of a scene's picture lies, in pixels from its top left corner.
struct Layout {
  int width = 0;
  int height = 0;
  Rect bar;
  /// The status item's highlight (empty without a status item).
  Rect status_item;
  Rect menu;
  std::vector<RowBox> rows;
  /// The map's card and, inside it, the area the displays are drawn in (empty without a
  /// map).
  Rect map;
  Rect map_area;
  /// Each display of the map, in the map's order.
  std::vector<std::pair<DisplayId, Rect>> displays;
  /// Desktop points to picture pixels on the map: x' = origin.x + scale * x.
  Point map_origin;
  double map_scale = 0;
};

/// Lays the scene out: the menu as wide as its widest title or view but at most 480 pixels
/// (a longer title or header label is cut in the middle with an ellipsis), rows 22 pixels
/// high (separators 11, custom views their own height), the map beside the menu as high as
/// the menu. Measures text with the fonts the picture is drawn with.
Layout lay_out(const Scene& scene);

/// Draws the scene with `cr`'s origin at the picture's top left corner.
void draw(cairo_t* cr, const Scene& scene, const Layout& layout);

/// Draws the scene into a PNG file of the layout's size (as `write_png` writes it); the
/// message says why it could not be written.
Status write_picture(const Scene& scene, const std::string& path);

/// Writes an image surface to a PNG file: whole or not at all. The file is written under a
/// hidden name of its own in the same directory and then renamed to `path`, replacing
/// whatever had that name (a file, a FIFO, a link: never written through, never waited
/// on); a directory, a device or a socket under the name is left as it is and the write
/// refused. On failure nothing is left behind and the message says why.
Status write_png(cairo_surface_t* surface, const std::string& path);

/// `write_png` in two steps, for several files that should appear together: writes the
/// surface to a new hidden file beside `path` and gives that file's path (on failure
/// nothing is left behind)…
Result<std::string> write_png_beside(cairo_surface_t* surface, const std::string& path);
/// …and renames it to `path` (on failure the hidden file is removed).
Status put_in_place(const std::string& temporary, const std::string& path);

/// The strips a pin guards, in desktop points: along the Dock edge of every display other
/// than the Dock's, 2 points deep, leaving 8 points free at each end of the edge and where
/// another display continues past it. None when the map is not pinned.
std::vector<Rect> guarded_strips(const DesktopMap& map);

/// A text face of the pictures: its size in pixels and weight.
struct TextStyle {
  double size = 13.5;
  bool semibold = false;
};
/// The width and height a text takes in the pictures' font.
std::pair<double, double> measure_text(const std::string& text, TextStyle style);
/// Draws a text with its top left corner at (x, y) in the source colour of `cr`; with a
/// `max_width`, a longer text is cut at its end with an ellipsis.
void draw_text(cairo_t* cr, const std::string& text, TextStyle style, double x, double y, double max_width = 0);

}  // namespace gorvath_kelvo::platform::sim::pictures
