// A small program that reaches every library the Apple backend links through the project's
// declarations and message bridge, so that scripts/check-macos.sh --selftest can compile and
// link it for both architectures while the backend itself is being written. On a Mac it
// prints what the system answers.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/apple/macos.h"
#include "platform/apple/objc_bridge.h"
#include "platform/apple/support.h"

namespace {

namespace apple = gorvath_kelvo::platform::apple;

#if GK_MACOS_X86_64
static_assert(apple::returned_in_memory<NSRect>, "x86-64 returns a 32-byte structure through memory");
#else
static_assert(!apple::returned_in_memory<NSRect>, "arm64 has no struct-return variant");
#endif
static_assert(!apple::returned_in_memory<NSPoint> && !apple::returned_in_memory<NSSize>,
              "16-byte structures come back in registers");
static_assert(sizeof(CGRect) == 32 && sizeof(CFUUIDBytes) == 16 && sizeof(host_cpu_load_info_data_t) == 16);

std::string utf8(CFStringRef string) {
  if (string == nullptr) return "(none)";
  return apple::utf8(string).value_or("(not UTF-8)");
}

CFStringRef make_string(std::string_view text) {
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

std::string number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void print_displays() {
  uint32_t count = 0;
  if (CGGetActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess) return;
  std::vector<CGDirectDisplayID> displays(count);
  CGGetActiveDisplayList(count, displays.data(), &count);
  for (uint32_t i = 0; i < count; ++i) {
    const CGRect bounds = CGDisplayBounds(displays[i]);
    std::printf("display %u: %s,%s %sx%s builtin=%d mirrored=%d", displays[i], number(bounds.origin.x).c_str(),
                number(bounds.origin.y).c_str(), number(bounds.size.width).c_str(), number(bounds.size.height).c_str(),
                static_cast<int>(CGDisplayIsBuiltin(displays[i])),
                static_cast<int>(CGDisplayIsInMirrorSet(displays[i])));
    if (CGDisplayModeRef mode = CGDisplayCopyDisplayMode(displays[i])) {
      std::printf(" %zu points, %zu pixels wide", CGDisplayModeGetWidth(mode), CGDisplayModeGetPixelWidth(mode));
      CGDisplayModeRelease(mode);
    }
    if (CFUUIDRef uuid = CGDisplayCreateUUIDFromDisplayID(displays[i])) {
      std::printf(" uuid byte0=%02x", CFUUIDGetUUIDBytes(uuid).byte0);
      CFRelease(uuid);
    }
    std::printf("\n");
  }
}

void print_host() {
  const mach_port_t host = mach_host_self();
  host_cpu_load_info_data_t load{};
  mach_msg_type_number_t words = HOST_CPU_LOAD_INFO_COUNT;
  if (host_statistics(host, HOST_CPU_LOAD_INFO, reinterpret_cast<host_info_t>(&load), &words) == KERN_SUCCESS) {
    std::printf("cpu ticks: user %u system %u idle %u nice %u\n", load.cpu_ticks[CPU_STATE_USER],
                load.cpu_ticks[CPU_STATE_SYSTEM], load.cpu_ticks[CPU_STATE_IDLE], load.cpu_ticks[CPU_STATE_NICE]);
  }
  mach_port_deallocate(mach_task_self(), host);

  char path[1024];
  uint32_t size = sizeof path;
  if (_NSGetExecutablePath(path, &size) == 0) std::printf("executable: %s\n", path);
  std::printf("arguments: %d, main thread: %d\n", *_NSGetArgc(), pthread_main_np());
}

void print_accessibility() {
  std::printf("accessibility trusted: %d\n", static_cast<int>(AXIsProcessTrusted()));
  const void* keys[] = {kAXTrustedCheckOptionPrompt};
  const void* values[] = {kCFBooleanFalse};
  CFDictionaryRef options = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks);
  std::printf("accessibility trusted (no prompt): %d\n", static_cast<int>(AXIsProcessTrustedWithOptions(options)));
  CFRelease(options);

  CFStringRef key = make_string("orientation");
  CFStringRef application = make_string("com.apple.dock");
  if (CFPropertyListRef value = CFPreferencesCopyAppValue(key, application)) {
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
      std::printf("Dock orientation: %s\n", utf8(static_cast<CFStringRef>(value)).c_str());
    } else {
      CFStringRef type = CFCopyTypeIDDescription(CFGetTypeID(value));
      std::printf("Dock orientation is a %s\n", utf8(type).c_str());
      CFRelease(type);
    }
    CFRelease(value);
  }
  CFRelease(application);
  CFRelease(key);
}

// A subclass of NSObject built at run time, as the backend builds its menu delegate.
void dealloc_counted(id self, SEL) { send_super(self, apple::classes().NSObject, apple::messages().dealloc); }

void print_objects() {
  void* pool = objc_autoreleasePoolPush();
  const apple::Messages& m = apple::messages();
  const apple::Classes& c = apple::classes();

  id application = send(c.NSApplication, m.sharedApplication);
  std::printf("application: %s, separate spaces: %d, screens: %lu\n", application != nullptr ? "yes" : "no",
              static_cast<int>(send(c.NSScreen, m.screensHaveSeparateSpaces)),
              send(send(c.NSScreen, m.screens), m.count));

  id text = objc_retain(send(c.NSString, m.stringWithUTF8String_, "Gorvath Kelvo"));
  std::printf("string: %s, is a number: %d\n", send(text, m.UTF8String),
              static_cast<int>(send(text, m.isKindOfClass_, send(c.NSNumber, m.class_))));
  objc_release(text);

  id view = send(send(c.NSView, m.alloc), m.initWithFrame_, NSRect{{1, 2}, {30, 40}});
  send(view, m.setFrameOrigin_, NSPoint{5, 6});
  const NSRect frame = send(view, m.frame);
  std::printf("view frame: %s,%s %sx%s\n", number(frame.origin.x).c_str(), number(frame.origin.y).c_str(),
              number(frame.size.width).c_str(), number(frame.size.height).c_str());
  send(view, m.release);

  id font = send(c.NSFont, m.systemFontOfSize_weight_, 13.0, NSFontWeightRegular);
  std::printf("system font: %s\n", font != nullptr ? "yes" : "no");

  auto fired = std::make_shared<int>(0);
  id timer = send(c.NSTimer, m.timerWithTimeInterval_repeats_block_, 60.0, false, ^(id) {
    ++*fired;
  });
  send(timer, m.setTolerance_, 1.0);
  send(send(c.NSRunLoop, m.mainRunLoop), m.addTimer_forMode_, timer, NSRunLoopCommonModes);
  send(timer, m.invalidate);

  id center = send(c.NSNotificationCenter, m.defaultCenter);
  id observer =
      send(center, m.addObserverForName_object_queue_usingBlock_, NSApplicationDidChangeScreenParametersNotification,
           nullptr, send(c.NSOperationQueue, m.mainQueue), ^(id) {
             ++*fired;
           });
  send(center, m.removeObserver_, observer);

  Class counted = objc_allocateClassPair(c.NSObject, "GKSelfTestObject", 0);
  if (counted != nullptr) {
    class_addMethod(counted, sel_registerName("dealloc"), reinterpret_cast<IMP>(&dealloc_counted), "v@:");
    objc_registerClassPair(counted);
  }
  if (Class cls = objc_getClass("GKSelfTestObject")) {
    id object = class_createInstance(cls, sizeof(int));
    object = send_super(object, c.NSObject, m.init);
    id weak = nullptr;
    objc_initWeak(&weak, object);
    id strong = objc_loadWeakRetained(&weak);
    std::printf("runtime class: %s\n", object_getClass(object) == cls ? "yes" : "no");
    objc_release(strong);
    objc_release(object);
    objc_destroyWeak(&weak);
  }
  objc_autoreleasePoolPop(pool);
}

// The main queue runs work for other threads while the main run loop runs, as the menu's
// pin workers rely on.
void run_on_main_queue() {
  std::thread worker([] {
    dispatch_sync_f(reinterpret_cast<dispatch_queue_t>(dispatch_get_main_queue()), nullptr, [](void*) {
      std::printf("main queue work on the main thread: %d\n", pthread_main_np());
      CFRunLoopStop(CFRunLoopGetMain());
    });
  });
  CFRunLoopRun();
  worker.join();
}

}  // namespace

int main() {
  print_displays();
  print_host();
  print_accessibility();
  print_objects();
  run_on_main_queue();
  return 0;
}
