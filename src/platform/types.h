#pragma once

// Platform: the plain types every platform header shares (points, rectangles, ids).

#include <cstdint>

namespace gorvath_kelvo::platform {

/// A position in global display coordinates: points, origin at the main display's
/// upper-left corner, x to the right, y downward.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// An origin and a size in global display coordinates.
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// A Quartz display id.
using DisplayId = std::uint32_t;

/// A Quartz error code (CGError); 0 is success.
using CGError = std::int32_t;

/// A process id.
using ProcessId = std::int32_t;

}  // namespace gorvath_kelvo::platform
