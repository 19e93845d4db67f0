#include "menu/dock_menu.h"

#include <memory>
#include <utility>

#include "menu/actions.h"
#include "menu/menu_view.h"
#include "menu/selectors.h"
#include "platform/dispatch.h"
#include "platform/posix.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::MenuItemObject;
using platform::MenuObject;
using platform::ObjcClass;
using platform::ObjcObject;
using platform::Selector;

// A controller's own storage: its state, null until the controller is fully made and again
// once `dealloc` has let go of it.
using StateSlot = Exclusive<MenuState>*;

StateSlot& slot_of(ObjcObject* controller) {
  return *static_cast<StateSlot*>(platform::object_get_indexed_ivars(controller));
}

ObjcClass* ns_object_class() { return platform::objc_get_class("NSObject"); }

// Runs `work(context)` on the main thread and waits for it: at once when the caller is the
// main thread, otherwise synchronously on the main queue.
void run_on_main_thread(void* context, void (*work)(void* context)) {
  if (platform::is_main_thread()) {
    work(context);
  } else {
    platform::dispatch_sync_main_f(context, work);
  }
}

// The weak reference that a callback handed to the system (a notification block, a Dock
// watch) holds to the controller. It lives as long as the callback and is destroyed on the
// main thread, where every weak reference to the controller is made, loaded and destroyed.
class WeakController {
 public:
  explicit WeakController(ObjcObject* controller) { platform::objc_init_weak(&location_, controller); }
  ~WeakController() {
    run_on_main_thread(&location_,
                       [](void* location) { platform::objc_destroy_weak(static_cast<ObjcObject**>(location)); });
  }
  WeakController(const WeakController&) = delete;
  WeakController& operator=(const WeakController&) = delete;

  // Runs `work(controller, state)` on the main thread, with a strong reference keeping the
  // controller and its state taken, unless the controller has gone; from another thread,
  // waits until it has run.
  template <class Work>
  void with_state(const Work& work) {
    struct Call {
      WeakController* weak;
      const Work* work;
    };
    Call call{this, &work};
    run_on_main_thread(&call, [](void* context) {
      // Notification blocks and the main queue's work run outside the framework's own
      // pools.
      platform::AutoreleasePool pool;
      const auto* call = static_cast<const Call*>(context);
      platform::StrongId controller = platform::objc_load_weak_retained(&call->weak->location_);
      if (!controller) return;
      auto state = controller_state(controller.get()).take();
      (*call->work)(*state, controller.get());
    });
  }

 private:
  ObjcObject* location_ = nullptr;
};

void dealloc(ObjcObject* self, Selector) {
  if (Exclusive<MenuState>* state = std::exchange(slot_of(self), nullptr)) {
    {
      auto access = state->take();
      access->pin.reset();
      access->waiting.reset();
      access->message.reset();
    }
    delete state;
  }
  platform::objc_msg_send_super_dealloc(self, ns_object_class());
}

// The methods translate the runtime's call into the handler's.
void update_menu_method(ObjcObject* self, Selector, MenuObject* menu) { update_menu(self, menu); }

void select_display_method(ObjcObject* self, Selector, MenuItemObject* sender) {
  // The display items carry their display's id as their tag.
  const auto requested = static_cast<DisplayId>(platform::menu_item_tag(sender));
  select_display(*controller_state(self).take(), requested, dock_exit_for(self));
}

void unpin_method(ObjcObject* self, Selector, MenuItemObject*) { unpin(*controller_state(self).take()); }

void open_accessibility_method(ObjcObject*, Selector, MenuItemObject*) { open_accessibility(); }

void open_at_login_method(ObjcObject* self, Selector, MenuItemObject*) {
  open_at_login(*controller_state(self).take());
}

// The application is about to end, whoever asked it to (Quit, logging out, a quit sent by
// another program, a termination signal): the pin is released as Quit releases it, so that
// the pointer is put back and the tap removed.
void application_will_terminate_method(ObjcObject* self, Selector, ObjcObject*) {
  quit(*controller_state(self).take());
}

void quit_method(ObjcObject* self, Selector, MenuItemObject*) {
  quit(*controller_state(self).take());
  // The state is given back before the application ends the process.
  platform::application_terminate(platform::shared_application());
}

constexpr ControllerMethod kMethods[] = {
    {kMenuNeedsUpdate, update_menu_method},
    {kSelectDisplay, select_display_method},
    {kUnpin, unpin_method},
    {kOpenAccessibility, open_accessibility_method},
    {kOpenAtLogin, open_at_login_method},
    {kQuit, quit_method},
    {kApplicationWillTerminate, application_will_terminate_method},
};

}  // namespace

ObjcClass* define_controller_class(std::string_view name, std::span<const ControllerMethod> methods) {
  ObjcClass* cls = platform::objc_allocate_class_pair(ns_object_class(), name);
  if (cls == nullptr) return platform::objc_get_class(name);
  for (std::string_view protocol : {"NSObject", "NSMenuDelegate", "NSApplicationDelegate"}) {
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

ObjcClass* dock_menu_class() { return define_controller_class(kDockMenuClassName, kMethods); }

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

void update_menu(ObjcObject* controller, MenuObject* menu) {
  platform::menu_remove_all_items(menu);
  auto state = controller_state(controller).take();
  populate(menu, *state, prepare_to_open(*state), controller);
}

DockExit dock_exit_for(ObjcObject* controller) {
  auto weak = std::make_shared<WeakController>(controller);
  return [weak](platform::ProcessId exited) {
    // The watch delivers on the main queue, so this is normally the main thread already.
    weak->with_state([exited](MenuState& state, ObjcObject*) { dock_exited(state, exited); });
  };
}

platform::Observer observe(ObjcObject* controller, platform::NotificationCenterObject* center, std::string_view name,
                           NotificationHandler handler) {
  auto weak = std::make_shared<WeakController>(controller);
  platform::NotificationBlock block = [weak, handler = std::move(handler)] { weak->with_state(handler); };
  weak.reset();
  return platform::notification_center_add_observer(center, name, platform::operation_queue_main_queue(),
                                                    std::move(block));
}

}  // namespace gorvath_kelvo::menu
