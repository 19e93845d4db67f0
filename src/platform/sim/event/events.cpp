#include "platform/event.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/sim/event/event.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/world/live_objects.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/machinery.h"
#include "platform/sim/world/registry.h"

namespace gorvath_kelvo::platform {

namespace {

using sim::World;
using sim::world;

std::atomic<long> live_event_count{0};

// The event stream is one per process, like the system's: events reach the taps and the
// pointer one after another.
struct DeliveryMutex {
  std::mutex mutex;
};
std::mutex& delivery_mutex() { return sim::immortal<DeliveryMutex>().mutex; }

std::string_view by_name(sim::PointerBy by) {
  switch (by) {
    case sim::PointerBy::Post: return "post";
    case sim::PointerBy::Warp: return "warp";
    case sim::PointerBy::User: return "user";
    case sim::PointerBy::Drag: return "drag";
  }
  return "post";
}

bool moves_pointer(EventType type) {
  // The mouse-button and mouse-movement types (kCGEventLeftMouseDown to
  // kCGEventRightMouseDragged, and the other button's three).
  const auto value = static_cast<std::uint32_t>(type);
  return (value >= 1 && value <= 7) || (value >= 25 && value <= 27);
}

bool on_display(const sim::DisplayConfig& display, Point point) {
  const Rect& b = display.bounds;
  return point.x >= b.x && point.x < b.x + b.width && point.y >= b.y && point.y < b.y + b.height;
}

// The one display under the point; none where no display or several (a mirror set) are.
const sim::DisplayConfig* single_display_at(const std::vector<sim::DisplayConfig>& displays, Point point) {
  const sim::DisplayConfig* found = nullptr;
  for (const auto& display : displays) {
    if (!on_display(display, point)) continue;
    if (found != nullptr) return nullptr;
    found = &display;
  }
  return found;
}

// The display a mouse-moved event at `at` with that delta pushes against at its Dock edge:
// on the edge's outermost row or column, moving out through it, with no display beyond.
std::optional<DisplayId> pushed_display(const World::State& state, Point at, std::int64_t dx, std::int64_t dy) {
  const auto* display = single_display_at(state.displays, at);
  if (display == nullptr) return std::nullopt;
  const Rect& b = display->bounds;
  Point beyond;
  switch (World::dock_edge(state.dock.orientation)) {
    case World::DockEdge::Left:
      if (!(at.x < b.x + 1) || dx >= 0) return std::nullopt;
      beyond = {b.x - 1, at.y};
      break;
    case World::DockEdge::Right:
      if (!(at.x >= b.x + b.width - 1) || dx <= 0) return std::nullopt;
      beyond = {b.x + b.width, at.y};
      break;
    case World::DockEdge::Bottom:
      if (!(at.y >= b.y + b.height - 1) || dy <= 0) return std::nullopt;
      beyond = {at.x, b.y + b.height};
      break;
  }
  for (const auto& other : state.displays) {
    if (&other != display && on_display(other, beyond)) return std::nullopt;
  }
  return display->id;
}

// Counts one pointer movement towards a call of the Dock. `pushed` is the display a push
// pressed on, none for any other movement (which ends a run of pushes).
void count_push(World::State& state, std::optional<DisplayId> pushed, std::chrono::nanoseconds now) {
  const bool follows = state.separate_spaces && state.dock.follows && state.dock.running;
  if (!pushed || !follows || pushed == state.dock_display) {
    state.push_display.reset();
    state.push_count = 0;
    return;
  }
  if (state.push_display == pushed) {
    ++state.push_count;
  } else {
    state.push_display = pushed;
    state.push_count = 1;
  }
  if (state.push_count < state.dock.pushes) return;
  state.push_display.reset();
  state.push_count = 0;
  // A Dock already on its way there is not called again (that would only delay it).
  if (state.dock_call && state.dock_call->display == *pushed) return;
  state.dock_call = World::State::DockCall{*pushed, now + std::chrono::milliseconds(state.dock.delay_ms)};
}

void log_pointer(World& w, Point at, sim::PointerBy by, bool rewritten) {
  sim::log(w, "pointer", {{"x", at.x}, {"y", at.y}, {"by", by_name(by)}, {"rewritten", rewritten}});
}

}  // namespace

namespace sim {

void count_event_object(int change) { live_event_count.fetch_add(change, std::memory_order_relaxed); }
long live_event_objects() { return live_event_count.load(std::memory_order_relaxed); }

void deliver(World& w, EventObject& event, EventTapLocation from, PointerBy by) {
  std::lock_guard serial(delivery_mutex());
  const auto timeout =
      std::chrono::milliseconds(w.with_state([](const World::State& state) { return state.faults.tap_timeout_ms; }));
  const TapPassage passage = pass_through_taps(event, from, timeout);
  if (passage.dropped || !moves_pointer(event.type)) return;
  const bool called = w.with_state([&](World::State& state) {
    state.pointer = event.location;
    log_pointer(w, event.location, by, passage.rewritten);
    std::optional<DisplayId> pushed;
    if (event.type == EventType::MouseMoved) {
      pushed = pushed_display(state, event.location, event.delta_x, event.delta_y);
    }
    count_push(state, pushed, w.elapsed());
    return state.dock_call.has_value();
  });
  if (called) {
    w.machinery().due();
  } else {
    w.machinery().notify();
  }
}

void World::move_pointer(Point at, Point delta, bool drag) {
  EventObject event;
  event.type = drag ? EventType::LeftMouseDragged : EventType::MouseMoved;
  event.location = at;
  event.delta_x = static_cast<std::int64_t>(std::llround(delta.x));
  event.delta_y = static_cast<std::int64_t>(std::llround(delta.y));
  deliver(*this, event, EventTapLocation::HID, drag ? PointerBy::Drag : PointerBy::User);
}

void place_pointer(World& w, Point at) {
  w.with_state([&](World::State& state) {
    state.pointer = at;
    log_pointer(w, at, PointerBy::Warp, false);
    count_push(state, std::nullopt, w.elapsed());
  });
  w.machinery().notify();
}

}  // namespace sim

void event_source_release(EventSourceObject* source) {
  delete source;
  sim::count_event_object(-1);
}

EventSource event_source_create(EventSourceState state) {
  if (world().with_state([](const World::State& s) { return s.faults.event_source; })) return EventSource();
  sim::count_event_object(+1);
  return EventSource(new EventSourceObject{state});
}

void event_release(EventObject* event) {
  delete event;
  sim::count_event_object(-1);
}

Event event_create(EventSourceObject*) {
  const auto pointer = world().with_state([](World::State& s) -> std::optional<Point> {
    if (s.before_pointer_read) s.before_pointer_read(s);
    if (s.faults.pointer_read) return std::nullopt;
    return s.pointer;
  });
  if (!pointer) return Event();
  sim::count_event_object(+1);
  return Event(new EventObject{EventType::Null, *pointer});
}

Point event_get_location(const EventObject* event) { return event->location; }

void event_set_location(EventObject* event, Point location) { event->location = location; }

Event event_create_mouse_event(EventSourceObject*, EventType type, Point position, MouseButton) {
  if (world().with_state([](const World::State& s) { return s.faults.mouse_event; })) return Event();
  sim::count_event_object(+1);
  return Event(new EventObject{type, position});
}

void event_set_integer_value_field(EventObject* event, EventField field, std::int64_t value) {
  switch (field) {
    case EventField::MouseEventDeltaX: event->delta_x = value; break;
    case EventField::MouseEventDeltaY: event->delta_y = value; break;
  }
}

std::int64_t sim::event_get_integer_value_field(const EventObject* event, EventField field) {
  switch (field) {
    case EventField::MouseEventDeltaX: return event->delta_x;
    case EventField::MouseEventDeltaY: return event->delta_y;
  }
  return 0;
}

void event_post(EventTapLocation location, EventObject* event) {
  // Without the permission to post, the system drops the event.
  if (!preflight_post_event_access()) return;
  // The system delivers its own copy; the poster's event stays as it was made.
  EventObject delivered = *event;
  sim::deliver(world(), delivered, location, sim::PointerBy::Post);
}

bool preflight_post_event_access() {
  return world().with_state([](const World::State& s) { return s.post_events.value_or(s.accessibility); });
}

bool request_post_event_access() {
  log(world(), "post_events_prompt");
  return preflight_post_event_access();
}

CGError warp_mouse_cursor_position(Point position) {
  auto& w = world();
  const auto [error, drift] = w.with_state([](const World::State& s) {
    return std::pair{s.faults.warp, s.faults.warp_drift.value_or(Point{})};
  });
  if (error) return *error;
  sim::place_pointer(w, {position.x + drift.x, position.y + drift.y});
  return 0;
}

}  // namespace gorvath_kelvo::platform
