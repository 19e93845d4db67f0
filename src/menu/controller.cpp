#include "menu/controller.h"

#include <utility>

namespace gorvath_kelvo::menu {

namespace {

using platform::ObjcClass;
using platform::ObjcObject;

// A controller's own storage: its state, null until the controller is fully made and again
// once `dealloc` has let go of it.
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

}  // namespace

ObjcClass* define_controller_class(std::string_view name, std::span<const ControllerMethod> methods) {
  ObjcClass* cls = platform::objc_allocate_class_pair(ns_object_class(), name);
  if (cls == nullptr) return platform::objc_get_class(name);
  for (std::string_view protocol : {"NSObject", "NSMenuDelegate"}) {
    if (platform::ObjcProtocol* known = platform::objc_get_protocol(protocol)) {
      platform::class_add_protocol(cls, known);
    }
  }
  platform::class_add_method(cls, platform::sel_register_name("dealloc"), dealloc);
  for (const ControllerMethod& method : methods) {
    const platform::Selector selector = platform::sel_register_name(method.selector);
    std::visit([&](auto implementation) { platform::class_add_method(cls, selector, implementation); },
               method.implementation);
  }
  platform::objc_register_class_pair(cls);
  return cls;
}

platform::StrongId controller_new(ObjcClass* cls) {
  platform::StrongId instance = platform::class_create_instance(cls, sizeof(StateSlot));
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
