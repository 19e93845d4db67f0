#pragma once

// `Screen`, `Edge` and the geometry of displays and their Dock edges.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/types.h"

namespace gorvath_kelvo::layout {

using platform::DisplayId;
using platform::Point;
using platform::Rect;

/// One active display: its Quartz id and its area in global display coordinates, as the
/// system reported it when the list was read. A plain value.
struct Screen {
  DisplayId id = 0;
  Rect bounds;
};

/// The display edge the Dock is attached to. There is no top edge.
enum class Edge : std::uint8_t { Left = 0, Bottom = 1, Right = 2 };

/// "Left", "Bottom" or "Right".
std::string_view edge_name(Edge edge);

/// True when the point lies on the screen: left and top inclusive, right and bottom
/// exclusive. A NaN coordinate lies on no screen. Defined here, as `screen_at` is, so that
/// the event path's callers inline them.
inline bool contains(const Screen& screen, Point point) {
  const Rect& r = screen.bounds;
  // Written as four ordered comparisons so that a NaN anywhere makes the answer false.
  return point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height;
}

/// The single screen of the list that contains the point: none when no screen does, or
/// when a later screen contains it too (overlapping or mirrored displays). Allocates
/// nothing; the pointer refers into `screens`.
inline const Screen* screen_at(std::span<const Screen> screens, Point point) {
  const Screen* found = nullptr;
  for (const Screen& screen : screens) {
    if (!contains(screen, point)) continue;
    // A point covered twice lies where displays overlap (a mirror set): it belongs to none.
    if (found != nullptr) return nullptr;
    found = &screen;
  }
  return found;
}

/// The first screen of the list with this id, or none. Allocates nothing; the pointer
/// refers into `screens`.
inline const Screen* screen_with_id(std::span<const Screen> screens, DisplayId id) {
  for (const Screen& screen : screens) {
    if (screen.id == id) return &screen;
  }
  return nullptr;
}

/// The middle of the given edge of the screen (halves computed as size * 0.5).
Point edge_midpoint(const Screen& screen, Edge edge);

/// True ("shared") when a screen of the list with another id lies exactly across the
/// screen's edge (exact floating-point contact) and covers the edge's midpoint
/// (half-open); false ("exposed") otherwise. Allocates nothing.
bool edge_midpoint_shared(std::span<const Screen> screens, const Screen& screen, Edge edge);

/// Same length and, position by position, equal ids and bounds compared with
/// floating-point equality (so a NaN makes lists unequal, and 0.0 equals -0.0).
bool screens_equal(std::span<const Screen> a, std::span<const Screen> b);

}  // namespace gorvath_kelvo::layout
