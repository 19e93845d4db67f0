#include "menu/dock_menu.h"

#include <gtest/gtest.h>

#include "platform/sim/world/world.h"

namespace gorvath_kelvo::menu {
namespace {

using platform::ObjcObject;
using platform::Selector;

TEST(MenuDockMenu, TheClassIsRegisteredOnceUnderItsVersionedName) {
  platform::ObjcClass* cls = dock_menu_class();
  ASSERT_NE(cls, nullptr);
  // The class is named after the type and the project's version, so that two versions of the
  // program never share one.
  EXPECT_EQ(kDockMenuClassName, "gorvath_kelvo::menu::DockMenu" GK_VERSION);
  EXPECT_EQ(platform::objc_get_class(kDockMenuClassName), cls);
  EXPECT_EQ(dock_menu_class(), cls);
}

void probe(ObjcObject* self, Selector, platform::MenuItemObject*) { controller_state(self).take()->message = "probed"; }

TEST(MenuDockMenu, AnExistingClassOfTheNameIsUsedAsItIs) {
  platform::ObjcClass* existing =
      platform::objc_allocate_class_pair(platform::objc_get_class("NSObject"), "MenuDockMenuTestTaken");
  ASSERT_NE(existing, nullptr);
  platform::objc_register_class_pair(existing);
  const ControllerMethod methods[] = {{"probe:", probe}};
  EXPECT_EQ(define_controller_class("MenuDockMenuTestTaken", methods), existing);
  platform::StrongId object = platform::class_create_instance(existing, 0);
  EXPECT_FALSE(platform::sim::responds_to(object.get(), platform::sel_register_name("probe:")));

  platform::ObjcClass* fresh = define_controller_class("MenuDockMenuTestFresh", methods);
  ASSERT_NE(fresh, nullptr);
  platform::StrongId controller = controller_new(fresh);
  platform::sim::send(controller.get(), platform::sel_register_name("probe:"), nullptr);
  EXPECT_EQ(controller_state(controller.get()).take()->message, "probed");
}

TEST(MenuDockMenu, ANewControllerStartsEmptyAndDeallocReleasesItsState) {
  const long objects = platform::sim::live_objects().objc;
  platform::StrongId controller = controller_new(dock_menu_class());
  ASSERT_TRUE(controller);
  {
    auto state = controller_state(controller.get()).take();
    EXPECT_FALSE(state->pin.has_value());
    EXPECT_FALSE(state->waiting.has_value());
    EXPECT_FALSE(state->message.has_value());
    EXPECT_EQ(state->status(), MenuStatus::Off);
    state->waiting = RepinTarget{"Studio", {}};
    state->message = "Mac slept. Select a display to pin Dock again.";
  }

  ObjcObject* weak = nullptr;
  platform::objc_init_weak(&weak, controller.get());
  controller.reset();
  EXPECT_FALSE(platform::objc_load_weak_retained(&weak));
  platform::objc_destroy_weak(&weak);
  EXPECT_EQ(platform::sim::live_objects().objc, objects);
}

}  // namespace
}  // namespace gorvath_kelvo::menu
