#include "platform/event.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/apple/macos.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

using apple::as;

namespace {

CGPoint cg_point(Point point) { return CGPoint{point.x, point.y}; }

// Each platform enum becomes its framework type through a conversion of its own, never a cast
// written at the call: two arguments put in each other's place (a tap's location and its
// placement, an event's type and its button) do not compile. The numbers are the framework's
// (the static_asserts below).
CGEventSourceStateID cg(EventSourceState state) { return static_cast<CGEventSourceStateID>(state); }
CGEventType cg(EventType type) { return static_cast<CGEventType>(type); }
CGMouseButton cg(MouseButton button) { return static_cast<CGMouseButton>(button); }
CGEventField cg(EventField field) { return static_cast<CGEventField>(field); }
CGEventTapLocation cg(EventTapLocation location) { return static_cast<CGEventTapLocation>(location); }
CGEventTapPlacement cg(EventTapPlacement placement) { return static_cast<CGEventTapPlacement>(placement); }
CGEventTapOptions cg(EventTapOptions options) { return static_cast<CGEventTapOptions>(options); }
EventType platform_type(CGEventType type) { return static_cast<EventType>(type); }

/// What a tap calls: the caller's callback and its info pointer, made by event_tap_create
/// and freed by event_tap_release once the port is gone.
struct TapRecord {
  EventTapCallback callback;
  void* info;
};

/// The records of the live taps, by port, so that releasing a tap's handle frees its record.
struct TapRecords {
  std::mutex mutex;
  std::map<CFMachPortRef, std::unique_ptr<TapRecord>> by_port;
};

// Never destroyed, as a tap's thread may still call back while exit() runs the destructors
// of statics.
TapRecords& tap_records() {
  static auto& records = *new TapRecords;
  return records;
}

// The platform's enums are the framework's numbers, cast at each call: each value is tied to
// the framework's constant here, so that a number changed on either side does not compile.
static_assert(std::to_underlying(EventSourceState::HIDSystem) == kCGEventSourceStateHIDSystemState);
static_assert(std::to_underlying(EventType::Null) == kCGEventNull);
static_assert(std::to_underlying(EventType::LeftMouseDown) == kCGEventLeftMouseDown);
static_assert(std::to_underlying(EventType::LeftMouseUp) == kCGEventLeftMouseUp);
static_assert(std::to_underlying(EventType::MouseMoved) == kCGEventMouseMoved);
static_assert(std::to_underlying(EventType::LeftMouseDragged) == kCGEventLeftMouseDragged);
static_assert(std::to_underlying(EventType::TapDisabledByTimeout) == kCGEventTapDisabledByTimeout);
static_assert(std::to_underlying(EventType::TapDisabledByUserInput) == kCGEventTapDisabledByUserInput);
static_assert(std::to_underlying(MouseButton::Left) == kCGMouseButtonLeft);
static_assert(std::to_underlying(EventField::MouseEventDeltaX) == kCGMouseEventDeltaX);
static_assert(std::to_underlying(EventField::MouseEventDeltaY) == kCGMouseEventDeltaY);
static_assert(std::to_underlying(EventTapLocation::HID) == kCGHIDEventTap);
static_assert(std::to_underlying(EventTapLocation::Session) == kCGSessionEventTap);
static_assert(std::to_underlying(EventTapLocation::AnnotatedSession) == kCGAnnotatedSessionEventTap);
static_assert(std::to_underlying(EventTapPlacement::HeadInsert) == kCGHeadInsertEventTap);
static_assert(std::to_underlying(EventTapPlacement::TailAppend) == kCGTailAppendEventTap);
static_assert(std::to_underlying(EventTapOptions::Default) == kCGEventTapOptionDefault);
static_assert(std::to_underlying(EventTapOptions::ListenOnly) == kCGEventTapOptionListenOnly);
static_assert(std::is_same_v<EventMask, CGEventMask>);

/// The tap's callback as CGEventTapCallBack declares it. The system's notices that it has
/// disabled the tap (kCGEventTapDisabledByTimeout, kCGEventTapDisabledByUserInput) are
/// passed on like any event: whether to enable the tap again is the caller's decision.
CGEventRef call_tap(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* user_info) {
  const auto* record = static_cast<const TapRecord*>(user_info);
  return as<CGEventRef>(
      record->callback(as<EventTapProxyObject*>(proxy), platform_type(type), as<EventObject*>(event), record->info));
}

}  // namespace

void event_source_release(EventSourceObject* source) { CFRelease(as<CGEventSourceRef>(source)); }

void event_release(EventObject* event) { CFRelease(as<CGEventRef>(event)); }

EventSource event_source_create(EventSourceState state) {
  return EventSource(as<EventSourceObject*>(CGEventSourceCreate(cg(state))));
}

Event event_create(EventSourceObject* source) {
  return Event(as<EventObject*>(CGEventCreate(as<CGEventSourceRef>(source))));
}

Point event_get_location(const EventObject* event) {
  const CGPoint location = CGEventGetLocation(as<CGEventRef>(event));
  return Point{location.x, location.y};
}

void event_set_location(EventObject* event, Point location) {
  CGEventSetLocation(as<CGEventRef>(event), cg_point(location));
}

Event event_create_mouse_event(EventSourceObject* source, EventType type, Point position, MouseButton button) {
  return Event(as<EventObject*>(
      CGEventCreateMouseEvent(as<CGEventSourceRef>(source), cg(type), cg_point(position), cg(button))));
}

void event_set_integer_value_field(EventObject* event, EventField field, std::int64_t value) {
  CGEventSetIntegerValueField(as<CGEventRef>(event), cg(field), value);
}

void event_post(EventTapLocation location, EventObject* event) { CGEventPost(cg(location), as<CGEventRef>(event)); }

bool preflight_post_event_access() { return CGPreflightPostEventAccess(); }

bool request_post_event_access() { return CGRequestPostEventAccess(); }

CGError warp_mouse_cursor_position(Point position) {
  const ::CGError error = CGWarpMouseCursorPosition(cg_point(position));
  // After a warp the system ignores the user's own mouse movement for about a quarter of a
  // second. The pointer is warped home while the user is moving it, and the user must keep
  // control at once: associating mouse and cursor again ends that pause.
  if (error == kCGErrorSuccess) CGAssociateMouseAndMouseCursorPosition(true);
  return error;
}

void event_tap_release(MachPortObject* tap) {
  const auto port = as<CFMachPortRef>(tap);
  std::unique_ptr<TapRecord> record;
  {
    TapRecords& records = tap_records();
    const std::lock_guard lock(records.mutex);
    if (auto found = records.by_port.find(port); found != records.by_port.end()) {
      record = std::move(found->second);
      records.by_port.erase(found);
    }
  }
  CFRelease(port);
  record.reset();
}

EventTap event_tap_create(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
                          EventMask events, EventTapCallback callback, void* info) {
  auto record = std::make_unique<TapRecord>(TapRecord{callback, info});
  const CFMachPortRef port =
      CGEventTapCreate(cg(location), cg(placement), cg(options), events, &call_tap, record.get());
  if (port == nullptr) return EventTap();
  TapRecords& records = tap_records();
  const std::lock_guard lock(records.mutex);
  records.by_port.emplace(port, std::move(record));
  return EventTap(as<MachPortObject*>(port));
}

void event_tap_enable(MachPortObject* tap, bool enable) { CGEventTapEnable(as<CFMachPortRef>(tap), enable); }

RunLoopSource mach_port_create_run_loop_source(MachPortObject* port, long order) {
  return RunLoopSource(
      as<RunLoopSourceObject*>(CFMachPortCreateRunLoopSource(kCFAllocatorDefault, as<CFMachPortRef>(port), order)));
}

void mach_port_invalidate(MachPortObject* port) { CFMachPortInvalidate(as<CFMachPortRef>(port)); }

}  // namespace gorvath_kelvo::platform
