#pragma once

#include "menu/main_thread.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// The weak reference that a callback handed to the system (a notification block, a Dock
/// watch) holds to the menu controller. It lives as long as the callback and is destroyed
/// on the main thread, where every weak reference to the controller is made, loaded and
/// destroyed.
class WeakController {
 public:
  explicit WeakController(platform::ObjcObject* controller) { platform::objc_init_weak(&location_, controller); }
  ~WeakController() {
    run_on_main_thread(&location_, [](void* location) {
      platform::objc_destroy_weak(static_cast<platform::ObjcObject**>(location));
    });
  }
  WeakController(const WeakController&) = delete;
  WeakController& operator=(const WeakController&) = delete;

  /// A strong reference to the controller, or none once it has gone. Main thread only.
  platform::StrongId load() { return platform::objc_load_weak_retained(&location_); }

  /// Runs `work(controller)` on the main thread while a strong reference keeps the
  /// controller, unless it has gone; from another thread, waits until it has run.
  template <class Work>
  void with_controller(const Work& work) {
    struct Call {
      WeakController* weak;
      const Work* work;
    };
    Call call{this, &work};
    run_on_main_thread(&call, [](void* context) {
      const auto* call = static_cast<const Call*>(context);
      platform::StrongId controller = call->weak->load();
      if (controller) (*call->work)(controller.get());
    });
  }

 private:
  platform::ObjcObject* location_ = nullptr;
};

}  // namespace gorvath_kelvo::menu
