#include <algorithm>
#include <utility>

#include "layout/screen.h"

namespace gorvath_kelvo::layout {

std::string_view edge_name(Edge edge) {
  switch (edge) {
    case Edge::Left: return "Left";
    case Edge::Bottom: return "Bottom";
    case Edge::Right: return "Right";
  }
  std::unreachable();
}

Point edge_midpoint(const Screen& screen, Edge edge) {
  const Rect& r = screen.bounds;
  switch (edge) {
    case Edge::Left: return {r.x, r.y + r.height * 0.5};
    case Edge::Bottom: return {r.x + r.width * 0.5, r.y + r.height};
    case Edge::Right: return {r.x + r.width, r.y + r.height * 0.5};
  }
  std::unreachable();
}

namespace {

/// True when `other` touches `screen`'s edge exactly and covers the midpoint `m` of it.
bool lies_across(const Rect& other, const Rect& screen, Edge edge, Point m) {
  switch (edge) {
    case Edge::Left: return other.x + other.width == screen.x && other.y <= m.y && m.y < other.y + other.height;
    case Edge::Bottom: return other.y == screen.y + screen.height && other.x <= m.x && m.x < other.x + other.width;
    case Edge::Right: return other.x == screen.x + screen.width && other.y <= m.y && m.y < other.y + other.height;
  }
  std::unreachable();
}

}  // namespace

bool edge_midpoint_shared(std::span<const Screen> screens, const Screen& screen, Edge edge) {
  const Point m = edge_midpoint(screen, edge);
  return std::ranges::any_of(screens, [&](const Screen& other) {
    // Skipped by id, not by address: the caller may pass a copy of the list's element.
    return other.id != screen.id && lies_across(other.bounds, screen.bounds, edge, m);
  });
}

bool screens_equal(std::span<const Screen> a, std::span<const Screen> b) {
  return std::ranges::equal(a, b,
                            [](const Screen& x, const Screen& y) { return x.id == y.id && x.bounds == y.bounds; });
}

}  // namespace gorvath_kelvo::layout
