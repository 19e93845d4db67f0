// The simulated Objective-C runtime: classes, their methods and weak references.

#include <gtest/gtest.h>

#include <thread>

#include "platform/appkit.h"
#include "platform/runtime.h"
#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform {
namespace {

struct Counted {
  int* deallocs;
};

void counted_dealloc(ObjcObject* self, Selector) {
  auto* state = static_cast<Counted*>(object_get_indexed_ivars(self));
  ++*state->deallocs;
  objc_msg_send_super_dealloc(self, objc_get_class("NSObject"));
}

TEST(SimObjc, WeakReferencesReadNoneOnceTheObjectIsGone) {
  ObjcClass* cls = objc_allocate_class_pair(objc_get_class("NSObject"), "SimObjcTestCounted");
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(class_add_method(cls, sel_register_name("dealloc"), counted_dealloc));
  objc_register_class_pair(cls);
  EXPECT_EQ(objc_allocate_class_pair(objc_get_class("NSObject"), "SimObjcTestCounted"), nullptr);
  EXPECT_EQ(objc_get_class("SimObjcTestCounted"), cls);

  int deallocs = 0;
  StrongId object = class_create_instance(cls, sizeof(Counted));
  static_cast<Counted*>(object_get_indexed_ivars(object.get()))->deallocs = &deallocs;
  ObjcObject* weak = nullptr;
  objc_init_weak(&weak, object.get());
  {
    StrongId loaded = objc_load_weak_retained(&weak);
    EXPECT_EQ(loaded.get(), object.get());
    object.reset();
    EXPECT_EQ(deallocs, 0);  // the loaded reference keeps it
  }
  EXPECT_EQ(deallocs, 1);
  EXPECT_FALSE(objc_load_weak_retained(&weak));
  objc_destroy_weak(&weak);
}

TEST(SimObjc, AnObjectAutoreleasedWithNoPoolIsToldAsTheRuntimeTellsIt) {
  gorvath_kelvo::testing::install_default_world();
  const long before = sim::missing_pools();
  // A thread of its own has no pool until it makes one; a pool covers what is made inside it.
  std::thread([] {
    {
      AutoreleasePool pool;
      url_with_string("x-apple.systempreferences:");
    }
  }).join();
  EXPECT_EQ(sim::missing_pools(), before);
  std::thread([] { url_with_string("x-apple.systempreferences:"); }).join();
  EXPECT_EQ(sim::missing_pools(), before + 1);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
