// CoreGraphics (and ColorSync's display UUID): displays, events and event taps over the
// simulated desktop's, with CFMachPort's functions for the taps.

#include <cmath>
#include <string>

#include "platform/display.h"
#include "platform/event.h"
#include "platform/frameworks/objects.h"
#include "platform/frameworks/values.h"

namespace gorvath_kelvo::frameworks {

namespace {

// Named arrays with static storage, so that they can serve as Held's template arguments.
inline constexpr char kModeKind[] = "CGDisplayMode";
using Mode = Held<platform::DisplayMode, kModeKind>;
inline constexpr char kSourceKind[] = "CGEventSource";
using EventSource = Held<platform::EventSource, kSourceKind>;

/// An event the program made (owned) or one a tap's callback is given (the system's).
struct Event : Payload {
  static constexpr const char* kKind = "CGEvent";
  platform::Event owned;
  platform::EventObject* given = nullptr;
  // An owned event wins. A wrapper made in call_tap has no owned event and reads the system's.
  platform::EventObject* get() const { return owned ? owned.get() : given; }
};

struct Tap : Payload {
  static constexpr const char* kKind = "CFMachPort (an event tap)";
  // invalidated is set only by CFMachPortInvalidate. From then on check_user_info no longer looks
  // at info.
  platform::EventTap handle;
  CGEventTapCallBack callback = nullptr;
  void* info = nullptr;
  bool invalidated = false;
  ~Tap() override;
};

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Defined only under AddressSanitizer. Elsewhere the #if below reads the undefined name as 0.
#define GK_FRAMEWORKS_ASAN 1
#endif
#endif
#if GK_FRAMEWORKS_ASAN
// AddressSanitizer's interface function, which returns the first poisoned address in the region,
// or null.
extern "C" void* __asan_region_is_poisoned(void* begin, std::size_t size);
#endif

// The tap's callback may come, with its userInfo, until the tap is invalidated: what
// userInfo points to must live that long. Under AddressSanitizer the double looks, each time
// the program touches a tap that is not yet invalidated, whether that memory is still there.
void check_user_info(const Tap& tap, std::string_view function) {
#if GK_FRAMEWORKS_ASAN
  // Only the first byte of userInfo is checked.
  if (!tap.invalidated && tap.info != nullptr && __asan_region_is_poisoned(tap.info, 1) != nullptr) {
    rule_broken(std::string(function) + ": the event tap's userInfo " + address_of(tap.info) +
                " was freed before the tap was invalidated, while its callback could still be called with it");
  }
#else
  static_cast<void>(tap);
  static_cast<void>(function);
#endif
}

// The last release invalidates a tap that is still valid.
Tap::~Tap() { check_user_info(*this, "the event tap's last release"); }

// Set by start_core_graphics, which must run before any mode, source, event or tap object is made.
struct Classes {
  Class mode = nullptr;
  Class source = nullptr;
  Class event = nullptr;
  Class port = nullptr;
} classes;

// A coordinate of the desktop's space: finite, within a million points of the origin, and
// zero or at least a billionth of a point. A CGPoint of floats arrives as one double far
// outside it; a float alone, as a double's low bits, is a denormal.
bool plausible(double v) { return std::isfinite(v) && std::fabs(v) <= 1e6 && (v == 0 || std::fabs(v) >= 1e-9); }

// The message prints both coordinates, so a point of the wrong width shows where it came from.
platform::Point point(CGPoint p, std::string_view function) {
  if (!plausible(p.x) || !plausible(p.y)) {
    rule_broken(std::string(function) + ": implausible point (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                "): a CGPoint of the wrong width?");
  }
  return platform::Point{p.x, p.y};
}

// Takes an int so that a bool or a uint32_t with stray bits is reported with the value it really
// has.
void check_bool(int value, std::string_view function) {
  if (value != 0 && value != 1)
    rule_broken(std::string(function) + ": a Boolean that is neither 0 nor 1 (" + std::to_string(value) + ")");
}

platform::EventObject* event_of(const void* event, std::string_view function) {
  return payload_as<Event>(event, function).get();
}

platform::EventObject* call_tap(platform::EventTapProxyObject* proxy, platform::EventType type,
                                platform::EventObject* event, void* info) {
  // info is the port object registered in CGEventTapCreate.
  const auto port = static_cast<id>(info);
  auto& tap = payload_as<Tap>(port, "the event tap's callback");
  check_user_info(tap, "the event tap's callback");
  id given = nullptr;
  if (event != nullptr) {
    // The system's event is wrapped in a CGEvent that does not own it, only for the length of the
    // callback.
    auto payload = std::make_unique<Event>();
    payload->given = event;
    given = make_object(classes.event, 0, std::move(payload));
  }
  void* result = tap.callback(reinterpret_cast<CGEventTapProxy>(proxy), static_cast<CGEventType>(type),
                              reinterpret_cast<CGEventRef>(given), tap.info);
  platform::EventObject* passed = nullptr;
  if (result != nullptr) {
    // If the callback returns the wrapper, the system's own event goes on. If it returns another
    // CGEvent, that event's object goes on. Null drops the event.
    passed = result == static_cast<void*>(given) ? event : event_of(result, "the event tap's callback's result");
  }
  // The wrapper is released only after the result has been compared with it.
  if (given != nullptr) release(given, "the event tap's callback");
  return passed;
}

}  // namespace

void start_core_graphics() {
  const Class root = root_class();
  classes.mode = define_class("__CGDisplayMode", root, {268, "CGDisplayMode"});
  classes.source = define_class("__CGEventSource", root, {270, "CGEventSource"});
  classes.event = define_class("__CGEvent", root, {269, "CGEvent"});
  // The braced pairs are passed to define_class as they stand.
  classes.port = define_class("__CFMachPort", root, {35, "CFMachPort"});
}

}  // namespace gorvath_kelvo::frameworks

using namespace gorvath_kelvo;
using namespace gorvath_kelvo::frameworks;

extern "C" {

CGError CGGetActiveDisplayList(std::uint32_t maxDisplays, CGDirectDisplayID* activeDisplays,
                               std::uint32_t* displayCount) {
  // activeDisplays goes to the simulation unchecked, and may be null there.
  if (displayCount == nullptr) rule_broken("CGGetActiveDisplayList: displayCount is NULL");
  // At most 4096 displays are accepted.
  if (maxDisplays > 4096) rule_broken("CGGetActiveDisplayList: implausible maxDisplays " + std::to_string(maxDisplays));
  return platform::get_active_display_list(maxDisplays, activeDisplays, displayCount);
}

CGRect CGDisplayBounds(CGDirectDisplayID display) {
  const platform::Rect r = platform::display_bounds(display);
  return CGRect{{r.x, r.y}, {r.width, r.height}};
}

void* CGDisplayCopyDisplayMode(CGDirectDisplayID display) {
  platform::DisplayMode mode = platform::display_copy_display_mode(display);
  if (!mode) return nullptr;
  // The Mode owns the simulation's mode until the object's last release.
  return make_object(classes.mode, 0, std::make_unique<Mode>(std::move(mode)));
}

void CGDisplayModeRelease(void* mode) {
  // A null mode is accepted and ignored.
  if (mode != nullptr) release(static_cast<id>(mode), "CGDisplayModeRelease");
}

std::size_t CGDisplayModeGetWidth(void* mode) {
  return platform::display_mode_get_width(payload_as<Mode>(mode, "CGDisplayModeGetWidth").handle.get());
}

std::size_t CGDisplayModeGetPixelWidth(void* mode) {
  return platform::display_mode_get_pixel_width(payload_as<Mode>(mode, "CGDisplayModeGetPixelWidth").handle.get());
}

std::uint32_t CGDisplayIsBuiltin(CGDirectDisplayID display) { return platform::display_is_builtin(display); }
std::uint32_t CGDisplayIsInMirrorSet(CGDirectDisplayID display) { return platform::display_is_in_mirror_set(display); }

CFTypeRef CGDisplayCreateUUIDFromDisplayID(std::uint32_t display) {
  // The simulation's UUID is wrapped by adopt.
  return adopt(platform::display_create_uuid_from_display_id(display));
}

void* CGEventSourceCreate(std::int32_t stateID) {
  // Only -1, 0 and 1 are accepted as source states.
  if (stateID < -1 || stateID > 1) rule_broken("CGEventSourceCreate: no source state " + std::to_string(stateID));
  platform::EventSource source = platform::event_source_create(static_cast<platform::EventSourceState>(stateID));
  if (!source) return nullptr;
  return make_object(classes.source, 0, std::make_unique<EventSource>(std::move(source)));
}

namespace {
platform::EventSourceObject* source_of(void* source, std::string_view function) {
  // A null source is handed to the simulation as a null source object.
  return source == nullptr ? nullptr : payload_as<EventSource>(source, function).handle.get();
}
id made_event(platform::Event event) {
  // An empty event from the simulation gives null.
  if (!event) return nullptr;
  auto payload = std::make_unique<Event>();
  payload->owned = std::move(event);
  return make_object(classes.event, 0, std::move(payload));
}
}  // namespace

void* CGEventCreate(void* source) { return made_event(platform::event_create(source_of(source, "CGEventCreate"))); }

CGPoint CGEventGetLocation(void* event) {
  const platform::Point p = platform::event_get_location(event_of(event, "CGEventGetLocation"));
  return CGPoint{p.x, p.y};
}

void CGEventSetLocation(void* event, CGPoint location) {
  platform::event_set_location(event_of(event, "CGEventSetLocation"), point(location, "CGEventSetLocation"));
}

void* CGEventCreateMouseEvent(void* source, std::uint32_t mouseType, CGPoint mouseCursorPosition,
                              std::uint32_t mouseButton) {
  // The mouse event types: the buttons' downs, ups and drags, and the moves.
  if (mouseType == 0 || (mouseType > 7 && mouseType < 25) || mouseType > 27) {
    rule_broken("CGEventCreateMouseEvent: " + std::to_string(mouseType) + " is not a mouse event type");
  }
  // Buttons 0 through 31 are accepted.
  if (mouseButton > 31) rule_broken("CGEventCreateMouseEvent: no mouse button " + std::to_string(mouseButton));
  return made_event(platform::event_create_mouse_event(
      source_of(source, "CGEventCreateMouseEvent"), static_cast<platform::EventType>(mouseType),
      point(mouseCursorPosition, "CGEventCreateMouseEvent"), static_cast<platform::MouseButton>(mouseButton)));
}

void CGEventSetIntegerValueField(void* event, std::uint32_t field, std::int64_t value) {
  // Field numbers 0 through 200 are accepted.
  if (field > 200) rule_broken("CGEventSetIntegerValueField: no event field " + std::to_string(field));
  platform::event_set_integer_value_field(event_of(event, "CGEventSetIntegerValueField"),
                                          static_cast<platform::EventField>(field), value);
}

void CGEventPost(std::uint32_t tap, void* event) {
  // Tap locations 0, 1 and 2 are accepted.
  if (tap > 2) rule_broken("CGEventPost: no tap location " + std::to_string(tap));
  platform::event_post(static_cast<platform::EventTapLocation>(tap), event_of(event, "CGEventPost"));
}

bool CGPreflightPostEventAccess(void) { return platform::preflight_post_event_access(); }
bool CGRequestPostEventAccess(void) { return platform::request_post_event_access(); }

CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition) {
  return platform::warp_mouse_cursor_position(point(newCursorPosition, "CGWarpMouseCursorPosition"));
}

// The simulated warp connects the pointer to the mouse again itself.
CGError CGAssociateMouseAndMouseCursorPosition(std::uint32_t connected) {
  // connected is only checked to be 0 or 1, and the function always returns 0.
  check_bool(static_cast<int>(connected), "CGAssociateMouseAndMouseCursorPosition");
  return 0;
}

void* CGEventTapCreate(std::uint32_t tap, std::uint32_t place, std::uint32_t options, CGEventMask eventsOfInterest,
                       CGEventTapCallBack callback, void* userInfo) {
  // Locations 0–2, placements 0–1 and options 0–1 are accepted.
  if (tap > 2 || place > 1 || options > 1) {
    rule_broken("CGEventTapCreate: implausible location, placement or options (" + std::to_string(tap) + ", " +
                std::to_string(place) + ", " + std::to_string(options) + ")");
  }
  if (callback == nullptr) rule_broken("CGEventTapCreate: no callback");
  auto payload = std::make_unique<Tap>();
  payload->callback = callback;
  payload->info = userInfo;
  Tap* record = payload.get();
  // The port is made before the handle because call_tap needs the port as its info.
  const id port = make_object(classes.port, 0, std::move(payload));
  record->handle = platform::event_tap_create(
      static_cast<platform::EventTapLocation>(tap), static_cast<platform::EventTapPlacement>(place),
      static_cast<platform::EventTapOptions>(options), eventsOfInterest, &call_tap, port);
  if (!record->handle) {
    // The last release destroys the Tap, whose destructor checks userInfo once more.
    release(port, "CGEventTapCreate");
    return nullptr;
  }
  return port;
}

void CGEventTapEnable(void* tap, bool enable) {
  // Reads the bool's own byte, so a value passed with bits other than 0 or 1 shows as itself.
  check_bool(*reinterpret_cast<unsigned char*>(&enable), "CGEventTapEnable");
  auto& record = payload_as<Tap>(tap, "CGEventTapEnable");
  check_user_info(record, "CGEventTapEnable");
  platform::event_tap_enable(record.handle.get(), enable);
}

// The tap's handle and order are passed on. make_run_loop_source gives null when the simulation
// makes no source.
void* CFMachPortCreateRunLoopSource(CFAllocatorRef, void* port, CFIndex order) {
  return make_run_loop_source(platform::mach_port_create_run_loop_source(
      payload_as<Tap>(port, "CFMachPortCreateRunLoopSource").handle.get(), order));
}

void CFMachPortInvalidate(void* port) {
  auto& record = payload_as<Tap>(port, "CFMachPortInvalidate");
  // userInfo is checked before the simulation invalidates the tap. invalidated is set only after
  // that, so every later check skips it.
  check_user_info(record, "CFMachPortInvalidate");
  platform::mach_port_invalidate(record.handle.get());
  record.invalidated = true;
}

}  // extern "C"
