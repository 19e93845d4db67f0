// Facts that hold on every Mac, read through the platform functions without changing
// anything: the displays, the Dock's preferences, the trust test, the login item's status,
// CPU ticks, the process, a class made at run time, a timer on the main run loop.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macos/checks.h"
#include "platform/accessibility.h"
#include "platform/appkit.h"
#include "platform/apple/macos.h"
#include "platform/apple/objc_bridge.h"
#include "platform/apple/support.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/posix.h"
#include "platform/preferences.h"
#include "platform/run_loop.h"
#include "platform/runtime.h"
#include "platform/service_management.h"

namespace gorvath_kelvo::platform::macos_tests {

namespace {

std::string rectangle(const Rect& rect) {
  return text(rect.width) + "x" + text(rect.height) + " at (" + text(rect.x) + ", " + text(rect.y) + ")";
}

void displays(Report& report) {
  std::uint32_t count = 0;
  // With a capacity of 0 and no list, the call only counts the active displays; the second call
  // fills a vector of that size.
  const CGError counted = get_active_display_list(0, nullptr, &count);
  if (!report.expect(counted == 0 && count > 0, "CGGetActiveDisplayList counts the active displays",
                     "error " + text(counted) + ", " + text(count) + " display(s)")) {
    return;
  }
  std::vector<DisplayId> ids(count);
  const CGError listed = get_active_display_list(count, ids.data(), &count);
  // The second call rewrites count with how many ids it stored, so the vector is trimmed to that
  // number.
  ids.resize(count);
  report.expect(listed == 0 && !ids.empty(), "CGGetActiveDisplayList lists them",
                "error " + text(listed) + ", " + text(count) + " id(s)");

  const DisplayId main = CGMainDisplayID();
  report.expect(std::find(ids.begin(), ids.end(), main) != ids.end(), "the main display is among the active ones",
                "main display " + text(main));
  // The global display space has its origin at the main display's top-left corner, so its bounds
  // must start at (0, 0).
  const Rect bounds = display_bounds(main);
  report.expect(bounds.x == 0 && bounds.y == 0 && bounds.width > 0 && bounds.height > 0,
                "the main display's bounds start at the origin of the global space", rectangle(bounds));

  DisplayMode mode = display_copy_display_mode(main);
  if (report.expect(static_cast<bool>(mode), "CGDisplayCopyDisplayMode gives the main display's mode",
                    mode ? "a mode" : "null")) {
    const std::size_t points = display_mode_get_width(mode.get());
    const std::size_t pixels = display_mode_get_pixel_width(mode.get());
    // Points and pixels differ on a scaled mode: for example, 1440 points wide may be 2880 pixels,
    // which still passes because pixels >= points.
    report.expect(points > 0 && pixels >= points, "the mode is as many pixels wide as points, or more",
                  text(points) + " points, " + text(pixels) + " pixels");
  }

  CFRef uuid = display_create_uuid_from_display_id(main);
  if (report.expect(static_cast<bool>(uuid), "CGDisplayCreateUUIDFromDisplayID gives the main display's UUID",
                    uuid ? "a UUID" : "null")) {
    const auto bytes = cf_uuid_get_uuid_bytes(uuid.get());
    // The check passes when any byte is nonzero; the answer shows only the first byte, which can
    // be zero on a pass.
    report.expect(std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte != 0; }),
                  "the UUID is not all zeros", "first byte " + text(int{bytes[0]}));
  }
  // One informational row per display, always marked passed, with its kind, its bounds and whether
  // it is mirrored.
  for (const DisplayId id : ids) {
    report.row("display " + text(id),
               std::string(display_is_builtin(id) ? "built-in " : "external ") + rectangle(display_bounds(id)) +
                   (display_is_in_mirror_set(id) ? ", mirrored" : ""),
               true);
  }
}

void dock_preferences(Report& report) {
  CFRef orientation = cf_preferences_copy_app_value("orientation", "com.apple.dock");
  // An absent preference is not a failure: the row reports it and passes.
  if (!orientation) {
    report.row("the Dock's orientation preference", "not set (the Dock is at the bottom)", true);
    return;
  }
  const CFTypeId type = cf_get_type_id(orientation.get());
  // Only a CFString yields a value; any other type fails, and its type's description becomes the
  // answer.
  const std::optional<std::string> value =
      type == cf_string_type_id() ? cf_string_utf8(orientation.get()) : std::nullopt;
  report.expect(value.has_value(), "the Dock's orientation preference is text",
                value ? *value : "a " + cf_copy_type_id_description(type));
}

void trust(Report& report) {
  const bool trusted = ax_is_process_trusted();
  // The prompt option is false, so this asks the same question without ever putting up the trust
  // dialog.
  const bool asked = ax_is_process_trusted_with_prompt_option(false);
  report.expect(trusted == asked, "AXIsProcessTrusted and AXIsProcessTrustedWithOptions (no prompt) agree",
                std::string(trusted ? "trusted" : "not trusted") + " / " + (asked ? "trusted" : "not trusted"));
  report.row("screens have separate Spaces (NSScreen)",
             screens_have_separate_spaces() ? "true" : "false (the Dock stays on the main display)", true);
}

// Read only: the status of the application's login item, never a registration.
void login_item(Report& report) {
  // The pool drains whatever the SMAppService calls autorelease when the function returns.
  AutoreleasePool pool;
  AppServiceObject* service = app_service_main_app();
  if (!report.expect(service != nullptr, "SMAppService gives the main application's service", "null")) return;
  const auto status = static_cast<long>(app_service_status(service));
  // SMAppServiceStatus has four values, 0 to 3, so anything outside that range fails.
  report.expect(status >= 0 && status <= 3, "its status is one of the four SMAppServiceStatus values",
                "status " + text(status));
}

void cpu_ticks(Report& report) {
  const MachPortName host = mach_host_self();
  CpuTicks first{};
  CpuTicks second{};
  // count goes in as the capacity and comes back as the number of counters filled, so it is set to
  // 4 again before the second read.
  std::uint32_t count = 4;
  const KernReturn read = host_statistics_cpu_load(host, first, count);
  report.expect(read == 0 && count == 4, "host_statistics gives the four CPU tick counters",
                "result " + text(read) + ", " + text(count) + " counter(s)");
  sleep_for(std::chrono::milliseconds(200));
  count = 4;
  host_statistics_cpu_load(host, second, count);
  std::uint64_t elapsed = 0;
  // Each difference is taken modulo 2^32, so a counter that wraps between reads still counts
  // forward: 4294967290 then 6 gives 12 ticks.
  for (std::size_t state = 0; state < first.size(); ++state) elapsed += std::uint32_t(second[state] - first[state]);
  report.expect(elapsed > 0, "the counters advance in 200 ms", text(elapsed) + " tick(s)");
  // mach_host_self gives a send right on the host port, which this gives back.
  const KernReturn released = mach_port_deallocate(host);
  report.expect(released == 0, "mach_port_deallocate gives back the host port", "result " + text(released));
}

void process(Report& report) {
  const std::optional<std::string> path = executable_path();
  report.expect(path && path->ends_with("gk_macos_tests"), "_NSGetExecutablePath names this program",
                path ? *path : "none");
  report.expect(is_main_thread(), "pthread_main_np on the main thread", is_main_thread() ? "1" : "0");
}

/// The storage an instance of the test class carries in its extra bytes.
struct Calls {
  // How many times the added method has run on this instance.
  int count;
  // The argument of the last call, compared with the instance itself.
  ObjcObject* argument;
};

// Set by the added dealloc and cleared before each instance, so the weak-reference row sees that
// instance's own deallocation.
bool test_object_deallocated = false;

void record_call(ObjcObject* self, Selector, ObjcObject* argument) {
  // The extra bytes asked for in new_test_object, sizeof(Calls), are where the counters live; the
  // check expects a count of 1 after one message, so it relies on them starting at zero.
  auto* calls = static_cast<Calls*>(object_get_indexed_ivars(self));
  ++calls->count;
  calls->argument = argument;
}

void dealloc_test_object(ObjcObject* self, Selector) {
  test_object_deallocated = true;
  // The superclass named is NSObject for the subclass's instances too, because they inherit this
  // implementation from the first class, whose superclass is NSObject.
  objc_msg_send_super_dealloc(self, objc_get_class("NSObject"));
}

/// A new instance of `cls`, made as `alloc`/`init` would: extra bytes for Calls, then
/// NSObject's init.
StrongId new_test_object(ObjcClass* cls) {
  StrongId instance = class_create_instance(cls, sizeof(Calls));
  if (!instance) return instance;
  // release hands the instance to init, whose result is wrapped again as the owned reference.
  return StrongId(objc_msg_send_super_init(instance.release(), objc_get_class("NSObject")));
}

}  // namespace

void system_facts(Report& report) {
  displays(report);
  dock_preferences(report);
  trust(report);
  login_item(report);
  cpu_ticks(report);
  process(report);
}

void runtime_classes(Report& report) {
  ObjcClass* ns_object = objc_get_class("NSObject");
  if (!report.expect(ns_object != nullptr, "objc_getClass finds NSObject", ns_object ? "found" : "null")) return;
  const std::string name = "GKMacosTestObject" + std::to_string(process_id());
  // objc_allocateClassPair gives null when the name is already taken, which the next row reports.
  ObjcClass* cls = objc_allocate_class_pair(ns_object, name);
  if (!report.expect(cls != nullptr, "objc_allocateClassPair makes a subclass of NSObject", cls ? name : "null")) {
    return;
  }
  const Selector record = sel_register_name("gkRecordCall:");
  const std::string_view registered = ::sel_getName(apple::as<SEL>(record));
  report.expect(registered == "gkRecordCall:", "sel_registerName keeps the selector's name", registered);
  const bool added = class_add_method(cls, record, record_call);
  // class_addMethod does not replace a method the class already has, so the second call must
  // answer NO.
  const bool again = class_add_method(cls, record, record_call);
  report.expect(added && !again, "class_addMethod adds a method once, and refuses it a second time",
                std::string(added ? "YES" : "NO") + ", then " + (again ? "YES" : "NO"));
  report.expect(class_add_method(cls, sel_register_name("dealloc"), dealloc_test_object),
                "class_addMethod adds dealloc", "");
  objc_register_class_pair(cls);
  report.expect(objc_get_class(name) == cls, "objc_registerClassPair makes the class known by name", name);
  // The subclass adds nothing of its own: it reaches gkRecordCall: and dealloc only by
  // inheritance, which the loop then checks.
  ObjcClass* subclass = objc_allocate_class_pair(cls, name + "Subclass");
  if (!report.expect(subclass != nullptr, "a subclass of the new class", subclass ? name + "Subclass" : "null")) {
    return;
  }
  objc_register_class_pair(subclass);

  // Answered by the checks' own classes, whose names start with GKMacosTestObject.
  const apple::Message<void(id)> record_message{"gkRecordCall:", "-GKMacosTestObject"};
  for (ObjcClass* each : {cls, subclass}) {
    const std::string which = each == cls ? "the class" : "the subclass";
    test_object_deallocated = false;
    StrongId object = new_test_object(each);
    if (!report.expect(static_cast<bool>(object), "an instance of " + which, object ? "made" : "null")) continue;
    report.expect(apple::as<ObjcClass*>(::object_getClass(apple::as<id>(object.get()))) == each,
                  "object_getClass of an instance of " + which,
                  ::class_getName(::object_getClass(apple::as<id>(object.get()))));
    const auto* calls = static_cast<const Calls*>(object_get_indexed_ivars(object.get()));
    // The instance is sent as its own argument, so the row can tell the argument arrived
    // unchanged.
    apple::send(reinterpret_cast<id>(object.get()), record_message, reinterpret_cast<id>(object.get()));
    report.expect(calls->count == 1 && calls->argument == object.get(),
                  "a message to an instance of " + which + " runs the added method with its argument",
                  text(calls->count) + " call(s)");

    ObjcObject* weak = nullptr;
    objc_init_weak(&weak, object.get());
    // The strong reference the load returns is a temporary released at the end of this line, so
    // the reset below drops the last one.
    const bool loaded = objc_load_weak_retained(&weak).get() == object.get();
    object.reset();
    // Once the last reference is gone, dealloc sets the flag and the runtime clears the weak slot,
    // so the load gives null.
    const bool gone = !objc_load_weak_retained(&weak);
    // Unregisters the weak slot before the local it lives in goes away.
    objc_destroy_weak(&weak);
    report.expect(loaded && test_object_deallocated && gone,
                  "a weak reference to an instance of " + which + " loads it, and is null once it is deallocated",
                  std::string(loaded ? "loaded" : "not loaded") + ", " +
                      (test_object_deallocated ? "deallocated" : "not deallocated") + ", " +
                      (gone ? "null" : "not null"));
  }

  // An NSRect comes back through memory on Intel Macs, where the runtime would leave it as
  // it was; nothing is sent, and the answer is the zero rectangle on both architectures.
  const Rect frame = view_frame(nullptr);
  // Both calls pass a nil receiver, and the rectangle must come back as zeros rather than whatever
  // the stack held.
  report.expect(frame == Rect{0, 0, 0, 0} && menu_item_tag(nullptr) == 0,
                "a message to nil gives zero, a structure returned through memory included", rectangle(frame));
}

void main_run_loop(Report& report) {
  int fired = 0;
  auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;
  bool kept = false;
  {
    AutoreleasePool pool;
    // The block holds a copy of the shared pointer; once captured is reset, that copy is the only
    // owner, so watch tells whether the block is still alive.
    Timer timer = timer_with_time_interval(0.01, false, [&fired, captured] {
      ++fired;
      // Stopping the main run loop makes run_loop_run return after this one firing of a
      // non-repeating timer.
      run_loop_stop(apple::as<RunLoopObject*>(CFRunLoopGetMain()));
    });
    captured.reset();
    if (!report.expect(static_cast<bool>(timer), "NSTimer timerWithTimeInterval:repeats:block: makes a timer",
                       timer ? "a timer" : "null")) {
      return;
    }
    main_run_loop_add_timer(timer.get(), RunLoopMode::Default);
    // Returns only once the block stops the loop.
    run_loop_run();
    // Read before the timer is invalidated and the pool drains, while the timer should still hold
    // the block.
    kept = !watch.expired();
    timer_invalidate(timer.get());
  }
  report.expect(fired == 1, "the block runs once on the main run loop", text(fired) + " time(s)");
  // After the scope the timer has been invalidated and the pool drained, so the captures must be
  // released by now.
  report.expect(kept && watch.expired(), "the timer keeps the block's captures until it goes, and no longer",
                std::string(kept ? "kept" : "not kept") + ", then " + (watch.expired() ? "released" : "still held"));
}

}  // namespace gorvath_kelvo::platform::macos_tests
