#include "platform/frameworks/proxies.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/appkit.h"
#include "platform/sim/runtime.h"

extern "C" {
void objc_msgSend(void);
void* objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void* pool);
// The GNU runtime's: the instance method a class (or a superclass) has for a selector.
void* class_getInstanceMethod(Class cls, SEL selector);
}

namespace gorvath_kelvo::frameworks {
namespace {

struct StandIns {
  std::mutex mutex;
  std::map<id, platform::ObjcObject*> by_object;  // never freed: the simulation keeps their pointers
  std::map<Class, platform::ObjcClass*> classes;
  std::map<const void*, id> doubles;
};

StandIns& stand_ins() {
  // Allocated and never deleted, so the tables stay usable even while static destructors run at
  // exit.
  static auto& all = *new StandIns;
  return all;
}

id program_object(platform::ObjcObject* self) { return *static_cast<id*>(platform::object_get_indexed_ivars(self)); }

// The call AppKit makes, made inside a pool as AppKit's event handling is.
void forward(platform::ObjcObject* self, platform::Selector command, id argument) {
  const id target = program_object(self);
  // Copied into a std::string for a terminated C string to register under the GNU runtime.
  const SEL selector = sel_registerName(std::string(platform::sim::sel_get_name(command)).c_str());
  // Objects the program autoreleases during the call go when it returns, rather than breaking the
  // no-pool rule.
  void* pool = objc_autoreleasePoolPush();
  reinterpret_cast<void (*)(id, SEL, id)> (&objc_msgSend)(target, selector, argument);
  objc_autoreleasePoolPop(pool);
}

void forward_menu(platform::ObjcObject* self, platform::Selector command, platform::MenuObject* menu) {
  forward(self, command, double_object_of(menu));
}
void forward_action(platform::ObjcObject* self, platform::Selector command, platform::MenuItemObject* sender) {
  forward(self, command, double_object_of(sender));
}
// The notification's object is not passed on, so the program receives nil.
void forward_notification(platform::ObjcObject* self, platform::Selector command, platform::ObjcObject*) {
  forward(self, command, nullptr);
}

}  // namespace

platform::Selector sim_selector(SEL selector) {
  return selector == nullptr ? nullptr : platform::sel_register_name(sel_getName(selector));
}

platform::ObjcObject* stand_in(id object, std::initializer_list<const char*> selectors) {
  if (object == nullptr) return nullptr;
  StandIns& all = stand_ins();
  const std::lock_guard lock(all.mutex);
  const Class cls = object_getClass(object);
  platform::ObjcClass*& stand_in_class = all.classes[cls];
  if (stand_in_class == nullptr) {
    stand_in_class = platform::objc_allocate_class_pair(platform::objc_get_class("NSObject"),
                                                        std::string("StandIn") + class_getName(cls));
    platform::objc_register_class_pair(stand_in_class);
  }
  // Each selector the program's class answers; the form of its argument is its kind's.
  for (const char* name : selectors) {
    const SEL selector = sel_registerName(name);
    if (class_getInstanceMethod(cls, selector) == nullptr) continue;
    const std::string_view text(name);
    platform::sim::Method method;
    // The prefix picks the kind: "menuNeedsUpdate:" takes the menu,
    // "applicationDidFinishLaunching:" a notification, any other selector the sending menu item.
    if (text.starts_with("menu")) {
      method = platform::MenuDelegateMethod(&forward_menu);
    } else if (text.starts_with("application")) {
      method = platform::MethodOneObject(&forward_notification);
    } else {
      method = platform::MenuActionMethod(&forward_action);
    }
    platform::sim::add_method(stand_in_class, platform::sel_register_name(text), method);
  }
  platform::ObjcObject*& made = all.by_object[object];
  if (made == nullptr) {
    // Ownership is given up because the simulation keeps the raw pointer.
    made = platform::class_create_instance(stand_in_class, sizeof(id)).release();
    *static_cast<id*>(platform::object_get_indexed_ivars(made)) = object;
  }
  return made;
}

id double_object_of(const void* simulated) {
  StandIns& all = stand_ins();
  const std::lock_guard lock(all.mutex);
  auto found = all.doubles.find(simulated);
  // Null for a simulated object never registered or already forgotten.
  return found == all.doubles.end() ? nullptr : found->second;
}

void register_double_object(const void* simulated, id object) {
  StandIns& all = stand_ins();
  const std::lock_guard lock(all.mutex);
  all.doubles[simulated] = object;
}

void forget_double_object(const void* simulated) {
  StandIns& all = stand_ins();
  const std::lock_guard lock(all.mutex);
  all.doubles.erase(simulated);
}

}  // namespace gorvath_kelvo::frameworks
