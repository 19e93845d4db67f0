#pragma once

// Platform: Quartz Event Services (event sources, pointer events, posting, warping, taps).

#include <cstdint>

#include "platform/handle.h"
#include "platform/run_loop.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// CGEventSourceStateID.
enum class EventSourceState : std::int32_t {
  Private = -1,
  CombinedSession = 0,
  HIDSystem = 1,  ///< kCGEventSourceStateHIDSystemState
};

/// CGEventType values the program names.
enum class EventType : std::uint32_t {
  Null = 0,
  LeftMouseDown = 1,
  LeftMouseUp = 2,
  MouseMoved = 5,  ///< kCGEventMouseMoved
  LeftMouseDragged = 6,
  TapDisabledByTimeout = 0xFFFFFFFE,    ///< kCGEventTapDisabledByTimeout
  TapDisabledByUserInput = 0xFFFFFFFF,  ///< kCGEventTapDisabledByUserInput
};

/// CGMouseButton.
enum class MouseButton : std::uint32_t { Left = 0, Right = 1, Center = 2 };

/// CGEventField values the program names.
enum class EventField : std::uint32_t {
  MouseEventDeltaX = 4,  ///< kCGMouseEventDeltaX
  MouseEventDeltaY = 5,  ///< kCGMouseEventDeltaY
};

/// CGEventTapLocation.
enum class EventTapLocation : std::uint32_t { HID = 0, Session = 1, AnnotatedSession = 2 };
/// CGEventTapPlacement.
enum class EventTapPlacement : std::uint32_t { HeadInsert = 0, TailAppend = 1 };
/// CGEventTapOptions.
enum class EventTapOptions : std::uint32_t { Default = 0, ListenOnly = 1 };
/// CGEventMask: bit (1 << type) for each event type of interest.
using EventMask = std::uint64_t;

/// An event source (CGEventSourceRef).
struct EventSourceObject;
void event_source_release(EventSourceObject* source);
using EventSource = Owned<EventSourceObject, event_source_release>;

/// An event (CGEventRef).
struct EventObject;
void event_release(EventObject* event);
using Event = Owned<EventObject, event_release>;

/// CGEventSourceCreate: an event source, or an empty handle.
EventSource event_source_create(EventSourceState state);

/// CGEventCreate(source): an empty event whose location is the pointer's current position,
/// or an empty handle.
Event event_create(EventSourceObject* source);

/// CGEventGetLocation.
Point event_get_location(const EventObject* event);
/// CGEventSetLocation.
void event_set_location(EventObject* event, Point location);

/// CGEventCreateMouseEvent(source, type, position, button): an event, or an empty handle.
Event event_create_mouse_event(EventSourceObject* source, EventType type, Point position, MouseButton button);

/// CGEventSetIntegerValueField.
void event_set_integer_value_field(EventObject* event, EventField field, std::int64_t value);

/// CGEventPost: the event passes through the event taps at and after `location`; a
/// mouse-moved event then places the pointer at its (possibly rewritten) location and
/// counts as pointer movement. Without the permission to post events the system drops it.
void event_post(EventTapLocation location, EventObject* event);

/// CGPreflightPostEventAccess: whether the process may post events (macOS 10.15). Never
/// prompts.
bool preflight_post_event_access();

/// CGRequestPostEventAccess: the same, and when the process may not, the system asks the
/// user for the permission (without waiting for the answer).
bool request_post_event_access();

/// CGWarpMouseCursorPosition: moves the pointer without an event. 0 or a CGError.
CGError warp_mouse_cursor_position(Point position);

/// The tap proxy handed to a tap callback (CGEventTapProxy).
struct EventTapProxyObject;

/// A tap callback: gives the event to pass on (the same one, possibly changed), or null to
/// drop it. Runs on the thread of the run loop serving the tap's source.
using EventTapCallback = EventObject* (*)(EventTapProxyObject* proxy, EventType type, EventObject* event, void* info);

/// A Mach port (CFMachPortRef); an event tap is one.
struct MachPortObject;
/// CFRelease of an event tap's port, then the tap's callback record goes (no callback runs
/// once the port has been invalidated).
void event_tap_release(MachPortObject* tap);
using EventTap = Owned<MachPortObject, event_tap_release>;

/// CGEventTapCreate: an active or listening tap, disabled until `event_tap_enable`, or an
/// empty handle (typically without Accessibility permission). The tap keeps `callback` and
/// `info` in a record of its own that dies with the handle; `info` stays the caller's and
/// must outlive the tap.
EventTap event_tap_create(EventTapLocation location, EventTapPlacement placement, EventTapOptions options,
                          EventMask events, EventTapCallback callback, void* info);

/// CGEventTapEnable.
void event_tap_enable(MachPortObject* tap, bool enable);

/// CFMachPortCreateRunLoopSource(kCFAllocatorDefault, port, order): a source, or an empty
/// handle.
RunLoopSource mach_port_create_run_loop_source(MachPortObject* port, long order);

/// CFMachPortInvalidate: the port, and a tap with it, stops working.
void mach_port_invalidate(MachPortObject* port);

}  // namespace gorvath_kelvo::platform
