// The Apple backend against the real system: facts that hold on every Mac, read without
// changing anything. Built and run on macOS only (ctest -L macos).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

namespace gorvath_kelvo::platform {
namespace {

TEST(MacDisplays, TheMainDisplayIsActiveAndStartsAtTheOrigin) {
  std::uint32_t count = 0;
  ASSERT_EQ(get_active_display_list(0, nullptr, &count), 0);
  ASSERT_GT(count, 0u);
  std::vector<DisplayId> ids(count);
  ASSERT_EQ(get_active_display_list(count, ids.data(), &count), 0);
  ids.resize(count);

  const DisplayId main = CGMainDisplayID();
  EXPECT_NE(std::find(ids.begin(), ids.end(), main), ids.end());
  const Rect bounds = display_bounds(main);
  EXPECT_EQ(bounds.x, 0.0);
  EXPECT_EQ(bounds.y, 0.0);
  EXPECT_GT(bounds.width, 0.0);
  EXPECT_GT(bounds.height, 0.0);

  DisplayMode mode = display_copy_display_mode(main);
  ASSERT_TRUE(mode);
  EXPECT_GT(display_mode_get_width(mode.get()), 0u);
  EXPECT_GE(display_mode_get_pixel_width(mode.get()), display_mode_get_width(mode.get()));

  CFRef uuid = display_create_uuid_from_display_id(main);
  ASSERT_TRUE(uuid);
  const auto bytes = cf_uuid_get_uuid_bytes(uuid.get());
  EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte != 0; }));
}

TEST(MacPreferences, TheDockOrientationIsTextWhenPresent) {
  CFRef orientation = cf_preferences_copy_app_value("orientation", "com.apple.dock");
  if (!orientation) return;
  EXPECT_EQ(cf_get_type_id(orientation.get()), cf_string_type_id())
      << cf_copy_type_id_description(cf_get_type_id(orientation.get()));
  EXPECT_TRUE(cf_string_utf8(orientation.get()).has_value());
}

TEST(MacAccessibility, BothTrustQueriesAgree) {
  EXPECT_EQ(ax_is_process_trusted(), ax_is_process_trusted_with_prompt_option(false));
}

TEST(MacHost, CpuTicksAdvance) {
  const MachPortName host = mach_host_self();
  CpuTicks first{};
  CpuTicks second{};
  std::uint32_t count = 4;
  ASSERT_EQ(host_statistics_cpu_load(host, first, count), 0);
  EXPECT_EQ(count, 4u);
  sleep_for(std::chrono::milliseconds(200));
  count = 4;
  ASSERT_EQ(host_statistics_cpu_load(host, second, count), 0);
  std::uint64_t elapsed = 0;
  for (std::size_t state = 0; state < first.size(); ++state) elapsed += std::uint32_t(second[state] - first[state]);
  EXPECT_GT(elapsed, 0u);
  EXPECT_EQ(mach_port_deallocate(host), 0);
}

TEST(MacProcess, PathAndMainThread) {
  const std::optional<std::string> path = executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->ends_with("gk_macos_tests")) << *path;
  EXPECT_TRUE(is_main_thread());
}

/// The storage an instance of the test class carries in its extra bytes.
struct Calls {
  int count;
  ObjcObject* argument;
};

bool test_object_deallocated = false;

void record_call(ObjcObject* self, Selector, ObjcObject* argument) {
  auto* calls = static_cast<Calls*>(object_get_indexed_ivars(self));
  ++calls->count;
  calls->argument = argument;
}

void dealloc_test_object(ObjcObject* self, Selector) {
  test_object_deallocated = true;
  objc_msg_send_super_dealloc(self, objc_get_class("NSObject"));
}

/// A new instance of `cls`, made as `alloc`/`init` would: extra bytes for Calls, then
/// NSObject's init.
StrongId new_test_object(ObjcClass* cls) {
  StrongId instance = class_create_instance(cls, sizeof(Calls));
  if (!instance) return instance;
  return StrongId(objc_msg_send_super_init(instance.release(), objc_get_class("NSObject")));
}

TEST(MacRuntime, ARegisteredClassRunsItsMethodsForItsInstancesAndSubclasses) {
  ObjcClass* ns_object = objc_get_class("NSObject");
  ASSERT_NE(ns_object, nullptr);
  const std::string name = "GKMacosTestObject" + std::to_string(process_id());
  ObjcClass* cls = objc_allocate_class_pair(ns_object, name);
  ASSERT_NE(cls, nullptr);
  const Selector record = sel_register_name("gkRecordCall:");
  // The selector's name and an instance's class are read with the runtime's own calls,
  // which the program has no use for.
  EXPECT_EQ(std::string_view(::sel_getName(apple::as<SEL>(record))), "gkRecordCall:");
  EXPECT_TRUE(class_add_method(cls, record, record_call));
  EXPECT_FALSE(class_add_method(cls, record, record_call));
  EXPECT_TRUE(class_add_method(cls, sel_register_name("dealloc"), dealloc_test_object));
  objc_register_class_pair(cls);
  EXPECT_EQ(objc_get_class(name), cls);
  ObjcClass* subclass = objc_allocate_class_pair(cls, name + "Subclass");
  ASSERT_NE(subclass, nullptr);
  objc_register_class_pair(subclass);

  // Answered by the test's own classes, whose names start with GKMacosTestObject.
  const apple::Message<void(id)> record_message{"gkRecordCall:", "-GKMacosTestObject"};
  for (ObjcClass* each : {cls, subclass}) {
    test_object_deallocated = false;
    StrongId object = new_test_object(each);
    ASSERT_TRUE(object);
    EXPECT_EQ(apple::as<ObjcClass*>(::object_getClass(apple::as<id>(object.get()))), each);
    const auto* calls = static_cast<const Calls*>(object_get_indexed_ivars(object.get()));
    EXPECT_EQ(calls->count, 0);
    apple::send(reinterpret_cast<id>(object.get()), record_message, reinterpret_cast<id>(object.get()));
    EXPECT_EQ(calls->count, 1);
    EXPECT_EQ(calls->argument, object.get());

    ObjcObject* weak = nullptr;
    objc_init_weak(&weak, object.get());
    EXPECT_EQ(objc_load_weak_retained(&weak).get(), object.get());
    object.reset();
    EXPECT_TRUE(test_object_deallocated);
    EXPECT_FALSE(objc_load_weak_retained(&weak));
    objc_destroy_weak(&weak);
  }
}

TEST(MacTimer, TheBlockRunsOnTheMainRunLoopAndGoesWithTheTimer) {
  int fired = 0;
  auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;
  {
    AutoreleasePool pool;
    Timer timer = timer_with_time_interval(0.01, false, [&fired, captured] {
      ++fired;
      run_loop_stop(apple::as<RunLoopObject*>(CFRunLoopGetMain()));
    });
    captured.reset();
    ASSERT_TRUE(timer);
    main_run_loop_add_timer(timer.get(), RunLoopMode::Default);
    run_loop_run();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(watch.expired());
    timer_invalidate(timer.get());
  }
  EXPECT_TRUE(watch.expired());
}

TEST(MacBridge, AMessageToNilGivesZeroEvenForAStructureReturnedInMemory) {
  // An NSRect comes back through memory on Intel Macs, where the runtime would leave it as
  // it was; nothing is sent, and the answer is the zero rectangle on both architectures.
  EXPECT_EQ(view_frame(nullptr), (Rect{0, 0, 0, 0}));
  EXPECT_EQ(menu_item_tag(nullptr), 0);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
