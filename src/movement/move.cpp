#include "movement/move.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "dock/observation.h"
#include "dock/permissions.h"
#include "platform/posix.h"
#include "text/render.h"

namespace gorvath_kelvo::movement {

namespace {

using namespace std::chrono_literals;
using layout::Point;

constexpr auto kPace = 30ms;
constexpr auto kTimeLimit = 2s;
constexpr double kOffsets[] = {12, 8, 4, 1};
constexpr std::int64_t kPush = 4;

// Why the pointer is not where the last push put it. The system drops the events of a
// process that may no longer post them (its permission taken away during the move): the
// pointer then stays where the last accepted push left it, and nobody has touched it. Only
// a pointer that moved while posting is allowed is the user's.
bool pushes_refused() { return !dock::may_post_events(); }

// The end of every move that got as far as reading the pointer: puts the pointer back home
// unless the user holds it elsewhere, then gives the move's result.
Status finish(platform::EventSourceObject* source, Status outcome, Point home, Point last,
              std::chrono::nanoseconds start, layout::DisplayId target, const Progress& progress) {
  auto fin = read_pointer(source);
  if (!fin) return fail(fin.error());
  if (!at_position(*fin, last)) {
    if (!pushes_refused()) return fail(text::fill(kRetained, {text::debug_point(*fin), text::debug_point(last)}));
    // Our own pushes were refused: the pointer goes home, and the refusal is the result.
    outcome = fail(kPostingRefused);
  }
  if (const platform::CGError error = platform::warp_mouse_cursor_position(home); error != 0) {
    return fail(text::fill(kRestoreFailed, {std::to_string(error)}));
  }
  auto back = read_pointer(source);
  if (!back) return fail(back.error());
  if (!at_position(*back, home)) return fail(text::fill(kUnexpectedFinalPointer, {text::debug_point(*back)}));
  progress(text::fill(kRestoredLine, {text::debug_point(home), text::debug_point(*back)}));
  if (!outcome) return outcome;
  const auto took = platform::monotonic_now() - start;
  progress(text::fill(kMovedLine, {std::to_string(target), text::elapsed(took)}));
  return {};
}

}  // namespace

Result<Point> read_pointer(platform::EventSourceObject* source) {
  platform::Event event = platform::event_create(source);
  if (!event) return fail(kCannotReadPointer);
  const Point location = platform::event_get_location(event.get());
  event.reset();
  return location;
}

StepEvent step_event(const layout::Rect& t, layout::Edge edge, int step) {
  const double off = step >= 0 && step < 4 ? kOffsets[step] : 0;
  const double mid_x = t.x + t.width * 0.5;
  const double mid_y = t.y + t.height * 0.5;
  switch (edge) {
    case layout::Edge::Left: return {{t.x + off, mid_y}, -kPush, 0};
    case layout::Edge::Right: return {{t.x + t.width - 1 - off, mid_y}, kPush, 0};
    case layout::Edge::Bottom: break;
  }
  return {{mid_x, t.y + t.height - 1 - off}, 0, kPush};
}

bool at_position(Point reading, Point position) {
  // Written so that a NaN difference fails both comparisons.
  return std::abs(reading.x - position.x) < 1 && std::abs(reading.y - position.y) < 1;
}

Status move_to(std::span<const layout::Screen> screens, const layout::Screen& target, layout::Edge edge,
               const std::atomic<bool>& stop, const Progress& progress) {
  if (layout::edge_midpoint_shared(screens, target, edge)) return fail(kEdgeShared);
  // Each look gives the Dock a quarter of a second per message and looks at the stop between
  // messages. Without a bound a Dock that answers slowly, or not at all, would keep a look
  // waiting for the system's own messaging timeout (seconds), and a request to stop (a
  // signal, Quit, logging out) would wait as long; bounded per message rather than per look,
  // a Dock that answers each message in time is seen however many messages a look takes.
  const dock::Bound bound{.per_message = dock::kAnswerLimit, .stop = &stop};
  if (auto observed = dock::observed_display(screens, bound); observed && *observed == target.id) {
    progress(text::fill(kAlreadyThereLine, {std::to_string(target.id)}));
    return {};
  }
  if (!dock::is_trusted()) return fail(kPermissionRequired);
  if (!dock::may_post_events()) return fail(kPostingRefused);
  platform::EventSource source = platform::event_source_create(platform::EventSourceState::HIDSystem);
  if (!source) return fail(kNoEventSource);
  auto home = read_pointer(source.get());
  if (!home) {
    source.reset();
    return fail(home.error());
  }

  Point last = *home;
  const auto start = platform::monotonic_now();
  int step = 0;
  std::optional<Status> outcome;
  if (stop.load()) outcome = fail(kMoveCancelled);
  while (!outcome) {
    if (platform::monotonic_now() - start >= kTimeLimit) {
      // Pushes the system dropped all landed where the last accepted one did: the refusal,
      // not the Dock, is why the move never got there.
      outcome = fail(pushes_refused() ? kPostingRefused : kTimedOut);
      break;
    }
    const StepEvent next = step_event(target.bounds, edge, step);
    auto current = read_pointer(source.get());
    if (!current) {
      outcome = fail(current.error());
      break;
    }
    if (!at_position(*current, last)) {
      outcome = fail(pushes_refused() ? kPostingRefused : kCancelledByPointer);
      break;
    }
    platform::Event event = platform::event_create_mouse_event(source.get(), platform::EventType::MouseMoved,
                                                               next.position, platform::MouseButton::Left);
    if (!event) {
      outcome = fail(kNoPointerEvent);
      break;
    }
    platform::event_set_integer_value_field(event.get(), platform::EventField::MouseEventDeltaX, next.delta_x);
    platform::event_set_integer_value_field(event.get(), platform::EventField::MouseEventDeltaY, next.delta_y);
    platform::event_post(platform::EventTapLocation::HID, event.get());
    last = next.position;
    event.reset();
    platform::sleep_for(kPace);
    if (auto observed = dock::observed_display(screens, bound); observed && *observed == target.id) {
      outcome = Status{};
      break;
    }
    ++step;
    if (stop.load()) outcome = fail(kMoveCancelled);
  }

  Status result = finish(source.get(), std::move(*outcome), *home, last, start, target.id, progress);
  source.reset();
  return result;
}

}  // namespace gorvath_kelvo::movement
