// The simulated Objective-C runtime: classes, their methods and weak references.

#include <gtest/gtest.h>

#include "platform/runtime.h"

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

}  // namespace
}  // namespace gorvath_kelvo::platform
