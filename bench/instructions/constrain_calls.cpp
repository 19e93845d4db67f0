// Calls the pointer constraint many times on one location, for bench/constrain_instructions.sh
// to count the instructions of each call under callgrind.
//
//   constrain_calls row|column DISPLAYS KIND CALLS
//
// row: DISPLAYS displays of 1920 x 1080 side by side, ids 1 to DISPLAYS, the Dock held on 1,
// the location on the last display where there is a choice. column: the same displays
// stacked, each below the one before, so that every display spans the location's x; the
// location on the lowest. KIND: locked (on the locked display), band (in a foreign Dock
// band: the rewriting case), margin (in a free end margin), none (off all displays).

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "lock/constrain.h"

namespace {

using namespace gorvath_kelvo;
using layout::DisplayId;
using layout::Edge;
using layout::Point;
using layout::Screen;

int usage() {
  std::fputs("usage: constrain_calls row|column DISPLAYS locked|band|margin|none CALLS\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return usage();
  const std::string_view arrangement = argv[1];
  const int count = std::atoi(argv[2]);
  const std::string_view kind = argv[3];
  const long calls = std::atol(argv[4]);
  if ((arrangement != "row" && arrangement != "column") || count < 2 || calls < 1) return usage();

  const bool row = arrangement == "row";
  std::vector<Screen> screens;
  for (int i = 0; i < count; ++i) {
    const double step = static_cast<double>(i);
    screens.push_back({static_cast<DisplayId>(i + 1),
                       row ? layout::Rect{1920 * step, 0, 1920, 1080} : layout::Rect{0, 1080 * step, 1920, 1080}});
  }
  const layout::Rect& last = screens.back().bounds;
  Point location;
  if (kind == "locked") {
    location = {800, 1079};
  } else if (kind == "band") {
    location = {last.x + 960, last.y + 1079};
  } else if (kind == "margin") {
    location = {last.x + 4, last.y + 1079};
  } else if (kind == "none") {
    location = {-50, -50};
  } else {
    return usage();
  }

  constexpr DisplayId locked = 1;
  long replaced = 0;
  // The location goes through a volatile so that no call is folded into another.
  volatile double x = location.x;
  for (long i = 0; i < calls; ++i) {
    replaced += lock::constrained(screens, locked, Edge::Bottom, {x, location.y}) ? 1 : 0;
  }
  std::printf("%ld of %ld calls rewrote the location\n", replaced, calls);
  return 0;
}
