// Apple's rules as the double keeps them: each broken rule ends the run at once with status
// 70 and one line that names the call, as a Mac would stop it (or, where a Mac only logs,
// as it should have). The program's own runs through the double are the command line's
// end-to-end tests (ctest -L double); these break each rule on purpose, through the same C
// entry points the Apple backend calls.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/frameworks/c_api.h"

extern "C" {
void objc_msgSend(void);
SEL sel_registerName(const char*);
Class objc_getClass(const char*);
id objc_retain(id);
void objc_release(id);
id objc_initWeak(id*, id);
id objc_loadWeakRetained(id*);
void objc_destroyWeak(id*);
void* objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void*);
CFTypeRef CFRetain(CFTypeRef);
void CFRelease(CFTypeRef);
CFTypeRef CFStringCreateWithBytes(CFAllocatorRef, const std::uint8_t*, CFIndex, CFStringEncoding, Boolean);
CFIndex CFArrayGetCount(CFTypeRef);
CGError CGWarpMouseCursorPosition(CGPoint);
Class objc_allocateClassPair(Class, const char*, std::size_t);
void* CFRunLoopGetCurrent(void);
void CFRunLoopAddSource(void*, void*, CFTypeRef);
void CFRunLoopRemoveSource(void*, void*, CFTypeRef);
void CFRunLoopRun(void);
void CFRunLoopStop(void*);
void* CFFileDescriptorCreate(CFAllocatorRef, int, Boolean, CFFileDescriptorCallBack, const CFFileDescriptorContext*);
void* CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, void*, CFIndex);
void CFFileDescriptorEnableCallBacks(void*, CFOptionFlags);
void CFFileDescriptorInvalidate(void*);
extern const void* kCFRunLoopDefaultMode;
extern const void* kCFRunLoopCommonModes;
BOOL class_addMethod(Class, SEL, IMP, const char*);
}

// The GNU runtime's class tables live as long as the process (under LeakSanitizer, which
// the program's runs are told through LSAN_OPTIONS).
extern "C" const char* __lsan_default_suppressions() { return "leak:libobjc.so\n"; }

namespace {

using ::testing::ExitedWithCode;

constexpr int kRuleBroken = 70;

CFTypeRef string(std::string_view text) {
  return CFStringCreateWithBytes(nullptr, reinterpret_cast<const std::uint8_t*>(text.data()),
                                 static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, 0);
}

template <class Result, class... Arguments>
Result send(id receiver, const char* selector, Arguments... arguments) {
  using Function = Result (*)(id, SEL, Arguments...);
  return reinterpret_cast<Function>(&objc_msgSend)(receiver, sel_registerName(selector), arguments...);
}

id as_id(CFTypeRef object) { return static_cast<id>(const_cast<void*>(object)); }

class Rules : public ::testing::Test {
 protected:
  // The world starts threads of its own: each death test runs in a fresh process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Rules, AReleasedObjectIsAZombie) {
  struct Row {
    const char* name;
    void (*after_release)(CFTypeRef);
    const char* line;
  };
  const Row rows[] = {
      {"a message", [](CFTypeRef s) { send<const char*>(as_id(s), "UTF8String"); },
       R"(frameworks double: -\[NSString UTF8String\]: message sent to deallocated instance 0x)"},
      {"a release through the message", [](CFTypeRef s) { send<void>(as_id(s), "release"); },
       R"(-\[NSString release\]: message sent to deallocated instance)"},
      {"CFRelease once too often", [](CFTypeRef s) { CFRelease(s); },
       R"(CFRelease: NSString 0x[0-9a-f]+ released after it was deallocated \(one release too many\))"},
      {"CFRetain", [](CFTypeRef s) { CFRetain(s); },
       R"(CFRetain: NSString 0x[0-9a-f]+ retained after it was deallocated)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EXIT(
        {
          const CFTypeRef s = string("zombie");
          CFRelease(s);
          row.after_release(s);
          std::exit(0);
        },
        ExitedWithCode(kRuleBroken), row.line);
  }
}

TEST_F(Rules, AMessageNobodyAnswersNamesClassOrInstance) {
  EXPECT_EXIT(
      {
        const CFTypeRef s = string("text");
        send<unsigned long>(as_id(s), "count");
      },
      ExitedWithCode(kRuleBroken), R"(-\[NSString count\]: unrecognized selector sent to instance 0x)");
  EXPECT_EXIT(send<unsigned long>(reinterpret_cast<id>(objc_getClass("NSString")), "count"),
              ExitedWithCode(kRuleBroken), R"(\+\[NSString count\]: unrecognized selector sent to class 0x)");
}

TEST_F(Rules, ACallGivenTheWrongKindOfObjectStops) {
  EXPECT_EXIT(CFArrayGetCount(string("not an array")), ExitedWithCode(kRuleBroken),
              "CFArrayGetCount: 0x[0-9a-f]+ is a NSString, not a CFArray");
}

TEST_F(Rules, AnAutoreleaseNeedsAPool) {
  const id cls = reinterpret_cast<id>(objc_getClass("NSString"));
  EXPECT_EXIT(send<id>(cls, "stringWithUTF8String:", "loose"), ExitedWithCode(kRuleBroken),
              "objc_autorelease: NSString 0x[0-9a-f]+ autoreleased with no pool in place");
  // Inside a pool the string lives until the pool goes, and is not a leak at exit.
  EXPECT_EXIT(
      {
        void* pool = objc_autoreleasePoolPush();
        const id s = send<id>(cls, "stringWithUTF8String:", "pooled");
        EXPECT_STREQ(send<const char*>(s, "UTF8String"), "pooled");
        objc_autoreleasePoolPop(pool);
        std::exit(0);
      },
      ExitedWithCode(0), "");
}

TEST_F(Rules, AnObjectNeverReleasedIsALeakAtExit) {
  EXPECT_EXIT(
      {
        string("kept");
        std::exit(0);
      },
      ExitedWithCode(kRuleBroken), "objects never released at exit: 1 NSString");
}

TEST_F(Rules, AppKitsMainThreadOnlyClassesStayOnTheMainThread) {
  const id screen = reinterpret_cast<id>(objc_getClass("NSScreen"));
  EXPECT_EXIT(std::thread([screen] { send<BOOL>(screen, "screensHaveSeparateSpaces"); }).join(),
              ExitedWithCode(kRuleBroken),
              R"(\+\[NSScreen screensHaveSeparateSpaces\] must be used from the main thread only)");
}

// A program that misread CGFloat: a CGPoint of two floats, and two floats alone. Called
// through a pointer of the misread type, as a wrong declaration would have it compiled
// (UndefinedBehaviorSanitizer would stop the cast call itself).
struct FloatPoint {
  float x, y;
};
__attribute__((no_sanitize("function"))) void warp_with_float_point() {
  using FloatWarp = CGError (*)(FloatPoint);
  reinterpret_cast<FloatWarp>(reinterpret_cast<void (*)()>(&CGWarpMouseCursorPosition))(FloatPoint{100, 200});
}
__attribute__((no_sanitize("function"))) void warp_with_floats() {
  using FloatsWarp = CGError (*)(float, float);
  reinterpret_cast<FloatsWarp>(reinterpret_cast<void (*)()>(&CGWarpMouseCursorPosition))(100, 200);
}

TEST_F(Rules, ANumberOfTheWrongWidthIsImplausible) {
  EXPECT_EXIT(warp_with_float_point(), ExitedWithCode(kRuleBroken),
              R"(CGWarpMouseCursorPosition: implausible point .*: a CGPoint of the wrong width\?)");
  EXPECT_EXIT(warp_with_floats(), ExitedWithCode(kRuleBroken), "CGWarpMouseCursorPosition: implausible point");
}

void no_op(id, SEL, id) {}

TEST_F(Rules, AMethodTheProgramAddsHasApplesEncoding) {
  struct Row {
    const char* selector;
    const char* types;
    const char* line;  // empty: the method is added
  };
  const Row rows[] = {
      {"menuNeedsUpdate:", "v24@0:8@16", ""},
      {"menuNeedsUpdate:", "v24@0:8#16",
       R"(class_addMethod\(Planted, menuNeedsUpdate:\): encoding "v24@0:8#16" where Apple's is "v24@0:8@16")"},
      {"chooseDisplay:", "v16@0:8", R"(encoding "v16@0:8" does not give the selector's 1 argument\(s\))"},
      {"chooseDisplay:", "v40@0:8^@16{_NSRange=QQ}24", R"(does not give the selector's 1 argument)"},
      {"getObjects:range:", "v40@0:8^@16{_NSRange=QQ}24", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.selector) + " " + row.types);
    EXPECT_EXIT(
        {
          const Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "Planted", 0);
          class_addMethod(cls, sel_registerName(row.selector), reinterpret_cast<IMP>(&no_op), row.types);
          std::exit(0);
        },
        ExitedWithCode(*row.line != '\0' ? kRuleBroken : 0), row.line);
  }
}

// A run-loop source fires only in the modes it was added in: the loop runs in its default
// mode, which the common modes include, and a source of a mode of its own waits.
TEST(RunLoops, ASourceFiresOnlyInItsModes) {
  struct Row {
    const char* mode;  // null: kCFRunLoopDefaultMode; "common": kCFRunLoopCommonModes
    int fired;
  };
  const Row rows[] = {{nullptr, 1}, {"common", 1}, {"NSModalPanelRunLoopMode", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode == nullptr ? "default" : row.mode);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    static std::atomic<int> fired;
    fired = 0;
    const auto callout = [](CFFileDescriptorRef, CFOptionFlags, void*) {
      ++fired;
      CFRunLoopStop(CFRunLoopGetCurrent());
    };
    const CFFileDescriptorContext context{0, nullptr, nullptr, nullptr, nullptr};
    void* descriptor = CFFileDescriptorCreate(nullptr, ends[0], 1, callout, &context);
    void* source = CFFileDescriptorCreateRunLoopSource(nullptr, descriptor, 0);
    const CFTypeRef own_mode =
        row.mode != nullptr && std::string_view(row.mode) != "common" ? string(row.mode) : nullptr;
    const CFTypeRef mode = row.mode == nullptr   ? kCFRunLoopDefaultMode
                           : own_mode == nullptr ? kCFRunLoopCommonModes
                                                 : own_mode;
    void* loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, source, mode);
    CFFileDescriptorEnableCallBacks(descriptor, 1);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    // Stopped from elsewhere if nothing fires.
    std::thread stopper([loop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      CFRunLoopStop(loop);
    });
    CFRunLoopRun();
    stopper.join();
    EXPECT_EQ(fired, row.fired);
    CFRunLoopRemoveSource(loop, source, mode);
    CFRelease(source);
    CFFileDescriptorInvalidate(descriptor);
    CFRelease(descriptor);
    if (own_mode != nullptr) CFRelease(own_mode);
    close(ends[1]);
  }
}

TEST(Objects, AWeakReferenceEndsWithItsObject) {
  const CFTypeRef s = string("weakly held");
  id weak = nullptr;
  objc_initWeak(&weak, as_id(s));
  const id strong = objc_loadWeakRetained(&weak);
  EXPECT_EQ(strong, as_id(s));
  objc_release(strong);
  CFRelease(s);
  EXPECT_EQ(objc_loadWeakRetained(&weak), nullptr);
  objc_destroyWeak(&weak);
}

}  // namespace
