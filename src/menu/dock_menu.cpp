#include "menu/dock_menu.h"

#include <utility>

#include "menu/application.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::ObjcClass;
using platform::ObjcObject;

// A controller's indexed storage: its state, null until the controller is fully made and
// again once `dealloc` has let go of it.
using StateSlot = Exclusive<MenuState>*;

StateSlot& slot_of(ObjcObject* controller) {
  return *static_cast<StateSlot*>(platform::object_get_indexed_ivars(controller));
}

ObjcClass* ns_object_class() { return platform::objc_get_class("NSObject"); }

void dealloc(ObjcObject* self, platform::Selector) {
  if (Exclusive<MenuState>* state = std::exchange(slot_of(self), nullptr)) {
    {
      auto access = state->take();
      access->horse.reset();
      access->pin.reset();
      access->waiting.reset();
      access->message.reset();
    }
    delete state;
  }
  platform::objc_msg_send_super_dealloc(self, ns_object_class());
}

// The methods of `DockMenu` after `dealloc`, in the order they are added: the menu's
// delegate method, then the actions of its items.
std::span<const ControllerMethod> dock_menu_methods() {
  static constexpr ControllerMethod methods[] = {
      {"menuNeedsUpdate:", update_menu},
      {"selectDisplay:", select_display_method},
      {"unpin:", unpin_method},
      {"openAccessibility:", open_accessibility_method},
      {"quit:", quit_method},
  };
  return methods;
}

}  // namespace

ObjcClass* define_controller_class(std::string_view name, std::span<const ControllerMethod> methods) {
  ObjcClass* cls = platform::objc_allocate_class_pair(ns_object_class(), name, sizeof(StateSlot));
  if (cls == nullptr) return platform::objc_get_class(name);
  for (std::string_view protocol : {"NSObject", "NSMenuDelegate"}) {
    if (platform::ObjcProtocol* known = platform::objc_get_protocol(protocol)) {
      platform::class_add_protocol(cls, known);
    }
  }
  platform::class_add_method(cls, platform::sel_register_name("dealloc"), dealloc);
  for (const ControllerMethod& method : methods) {
    platform::class_add_method(cls, platform::sel_register_name(method.selector), method.implementation);
  }
  platform::objc_register_class_pair(cls);
  return cls;
}

ObjcClass* dock_menu_class() { return define_controller_class(kDockMenuClassName, dock_menu_methods()); }

platform::StrongId controller_new(ObjcClass* cls) {
  platform::StrongId instance = platform::class_create_instance(cls);
  slot_of(instance.get()) = new Exclusive<MenuState>();
  // `init` takes over one reference and gives one back for its result; a failed `init`
  // has let go of the object, so the reference passed in is an extra one.
  platform::StrongId controller(
      platform::objc_msg_send_super_init(platform::objc_retain(instance.get()), ns_object_class()));
  instance.reset();
  return controller;
}

Exclusive<MenuState>& controller_state(ObjcObject* controller) { return *slot_of(controller); }

}  // namespace gorvath_kelvo::menu
