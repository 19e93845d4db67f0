#include <benchmark/benchmark.h>

#include <vector>

#include "layout/screen.h"

namespace gorvath_kelvo::layout {
namespace {

/// `count` displays of 1920 × 1080 side by side, ids 1 to `count`.
std::vector<Screen> row_of(int count) {
  std::vector<Screen> screens;
  for (int i = 0; i < count; ++i) {
    screens.push_back({static_cast<DisplayId>(i + 1), {1920.0 * i, 0, 1920, 1080}});
  }
  return screens;
}

void run_screen_at(benchmark::State& state, Point point) {
  const std::vector<Screen> screens = row_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(point);
    const Screen* found = screen_at(screens, point);
    benchmark::DoNotOptimize(found);
  }
}

// On the last display: the first pass walks the whole list to find it.
void BM_ScreenAtLastDisplay(benchmark::State& state) {
  run_screen_at(state, {1920.0 * static_cast<double>(state.range(0)) - 100, 500});
}

// Off every display: the first pass walks the whole list and finds nothing.
void BM_ScreenAtNoDisplay(benchmark::State& state) { run_screen_at(state, {-50, -50}); }

// On the main display, where the pointer usually is: found at once, then the rest of the
// list is checked for an overlap.
void BM_ScreenAtMainDisplay(benchmark::State& state) { run_screen_at(state, {800, 500}); }

void run_edge_midpoint_shared(benchmark::State& state, bool last, Edge edge) {
  const std::vector<Screen> screens = row_of(static_cast<int>(state.range(0)));
  const Screen screen = last ? screens.back() : screens.front();
  for (auto _ : state) {
    benchmark::DoNotOptimize(edge);
    const bool shared = edge_midpoint_shared(screens, screen, edge);
    benchmark::DoNotOptimize(shared);
  }
}

// The outer right edge of the row is exposed: every display is visited.
void BM_EdgeMidpointSharedExposed(benchmark::State& state) { run_edge_midpoint_shared(state, true, Edge::Right); }

// The main display's right edge touches the second display: settled on the second visit.
void BM_EdgeMidpointSharedNeighbour(benchmark::State& state) { run_edge_midpoint_shared(state, false, Edge::Right); }

BENCHMARK(BM_ScreenAtLastDisplay)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_ScreenAtNoDisplay)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_ScreenAtMainDisplay)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_EdgeMidpointSharedExposed)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_EdgeMidpointSharedNeighbour)->Arg(2)->Arg(4)->Arg(8);

}  // namespace
}  // namespace gorvath_kelvo::layout
