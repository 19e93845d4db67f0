#pragma once

// What a picture of the simulated desktop shows: the menu bar's status item, the open menu
// and a map of the desktop. Plain values, filled by the world when a menu opens or read
// back from a log, and drawn by draw.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace gorvath_kelvo::platform::sim::pictures {

/// A menu item's custom view as the program lays out its header: a label and a tinted
/// symbol image, positions in points from the view's top left corner.
struct HeaderView {
  std::string text;
  /// The symbol's name ("pin", "pin.fill", "clock", "arrow.right.circle", …), or none.
  std::optional<std::string> symbol;
  /// The symbol's tint, a system colour's name, or none (the label colour).
  std::optional<std::string> tint;
  /// The view's height; its width is the label's right end plus `trailing`.
  double height = 30;
  double label_x = 35;
  double trailing = 16;
  Rect symbol_frame{15, 8, 14, 14};
  double font_size = 12;
  bool semibold = true;
};

/// One menu item as the user sees it.
struct MenuRow {
  bool separator = false;
  std::string title;
  bool enabled = false;
  bool checked = false;
  std::optional<HeaderView> view;
};

/// What the status item's button shows.
struct StatusFace {
  /// The image as 8-bit RGBA rows, or no pixels for no image.
  int pixel_width = 0;
  int pixel_height = 0;
  std::vector<unsigned char> rgba;
  /// The image's size in points.
  double width = 0;
  double height = 0;
  /// A template image is drawn as the menu bar draws one: its alpha as ink.
  bool is_template = false;
  std::optional<std::string> title;
};

struct MapDisplay {
  DisplayId id = 0;
  Rect bounds;
  std::string name;
};

/// The desktop at the moment the menu opened.
struct DesktopMap {
  enum class Edge { Left, Bottom, Right };
  std::vector<MapDisplay> displays;
  /// The display the Dock shows on, its edge, and its tile list's frame (none: no Dock is
  /// shown).
  std::optional<DisplayId> dock_display;
  Edge edge = Edge::Bottom;
  std::optional<Rect> dock_frame;
  Point pointer;
  /// Whether a pin holds the Dock: the Dock edges of the other displays are guarded.
  bool pinned = false;
};

/// One picture: the menu bar around the status item (none: the menu bar has no button),
/// the menu below it, and the map beside it (none: no map).
struct Scene {
  std::optional<StatusFace> status;
  std::vector<MenuRow> menu;
  std::optional<DesktopMap> map;
};

}  // namespace gorvath_kelvo::platform::sim::pictures
