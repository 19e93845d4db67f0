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

 private:
  platform::ObjcObject* location_ = nullptr;
};

}  // namespace gorvath_kelvo::menu
