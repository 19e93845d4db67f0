#include "platform/runtime.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>

#include "platform/apple/macos.h"
#include "platform/apple/objc_bridge.h"
#include "platform/apple/objc_encoding.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

using apple::as;

namespace apple {

namespace {

/// The methods of runtime classes. The runtime calls a trampoline of the method's own C
/// prototype, which finds the function to call here by class and selector: the first class
/// on the receiver's superclass chain that has an entry for the selector, which is the class
/// whose method the runtime found (a class the system derives at run time, such as a
/// key-value observing subclass, has no entry and is passed over). So a method added here
/// that overrides one added here for a superclass cannot reach it through [super ...]: the
/// trampoline would find the override again. The program's classes derive from framework
/// classes only.
template <class Implementation>
class MethodTable {
 public:
  /// Enters the method and adds `Trampoline` to the class, with the type encoding made from
  /// the trampoline's own C type, so that the two cannot differ; false, and nothing entered,
  /// when the class has a method of that selector already.
  template <auto Trampoline>
  bool add(Class cls, SEL selector, Implementation implementation) {
    const Key key{cls, selector};
    {
      const std::unique_lock lock(mutex_);
      if (!methods_.try_emplace(key, implementation).second) return false;
    }
    const char* types = implementation_encoding<std::remove_pointer_t<decltype(Trampoline)>>;
    if (class_addMethod(cls, selector, reinterpret_cast<IMP>(Trampoline), types)) return true;
    const std::unique_lock lock(mutex_);
    methods_.erase(key);
    return false;
  }

  std::optional<Implementation> find(id receiver, SEL selector) const {
    const std::shared_lock lock(mutex_);
    for (Class cls = object_getClass(receiver); cls != nullptr; cls = class_getSuperclass(cls)) {
      if (auto found = methods_.find(Key{cls, selector}); found != methods_.end()) return found->second;
    }
    return std::nullopt;
  }

 private:
  using Key = std::pair<Class, SEL>;
  struct KeyOrder {
    bool operator()(const Key& a, const Key& b) const {
      return std::pair(reinterpret_cast<std::uintptr_t>(a.first), reinterpret_cast<std::uintptr_t>(a.second)) <
             std::pair(reinterpret_cast<std::uintptr_t>(b.first), reinterpret_cast<std::uintptr_t>(b.second));
    }
  };
  mutable std::shared_mutex mutex_;
  std::map<Key, Implementation, KeyOrder> methods_;
};

// The tables live as long as the process, never destroyed: `terminate:` ends the process with
// exit(), which runs the destructors of statics while AppKit may still send a method to an
// object of the program's classes.
MethodTable<MethodNoArgument>& no_argument_methods() {
  static auto& table = *new MethodTable<MethodNoArgument>;
  return table;
}

MethodTable<OneObjectMethod>& one_object_methods() {
  static auto& table = *new MethodTable<OneObjectMethod>;
  return table;
}

/// - (void)method
void call_no_argument(id self, SEL command) {
  if (const auto method = no_argument_methods().find(self, command)) {
    (*method)(as<ObjcObject*>(self), as<Selector>(command));
  }
}

/// - (void)method:(id)argument, the argument passed as the typed object the registered form
/// names (a menu, a menu item or any object).
void call_one_object(id self, SEL command, id argument) {
  if (const auto method = one_object_methods().find(self, command)) {
    std::visit(
        [&]<class Argument>(void (*function)(ObjcObject*, Selector, Argument*)) {
          function(as<ObjcObject*>(self), as<Selector>(command), as<Argument*>(argument));
        },
        *method);
  }
}

}  // namespace

bool add_method(ObjcClass* cls, Selector selector, MethodNoArgument implementation) {
  return no_argument_methods().add<&call_no_argument>(as<Class>(cls), as<SEL>(selector), implementation);
}

bool add_method(ObjcClass* cls, Selector selector, OneObjectMethod implementation) {
  return one_object_methods().add<&call_one_object>(as<Class>(cls), as<SEL>(selector), implementation);
}

}  // namespace apple

ObjcObject* objc_retain(ObjcObject* object) { return as<ObjcObject*>(::objc_retain(as<id>(object))); }

void objc_release(ObjcObject* object) { ::objc_release(as<id>(object)); }

Selector sel_register_name(std::string_view name) {
  return as<Selector>(::sel_registerName(std::string(name).c_str()));
}

ObjcClass* objc_get_class(std::string_view name) { return as<ObjcClass*>(::objc_getClass(std::string(name).c_str())); }

ObjcProtocol* objc_get_protocol(std::string_view name) {
  return as<ObjcProtocol*>(::objc_getProtocol(std::string(name).c_str()));
}

ObjcClass* objc_allocate_class_pair(ObjcClass* superclass, std::string_view name) {
  return as<ObjcClass*>(::objc_allocateClassPair(as<Class>(superclass), std::string(name).c_str(), 0));
}

bool class_add_protocol(ObjcClass* cls, ObjcProtocol* protocol) {
  return ::class_addProtocol(as<Class>(cls), as<Protocol*>(protocol));
}

bool class_add_method(ObjcClass* cls, Selector selector, MethodNoArgument implementation) {
  return apple::add_method(cls, selector, implementation);
}

bool class_add_method(ObjcClass* cls, Selector selector, MethodOneObject implementation) {
  return apple::add_method(cls, selector, apple::OneObjectMethod(implementation));
}

void objc_register_class_pair(ObjcClass* cls) { ::objc_registerClassPair(as<Class>(cls)); }

StrongId class_create_instance(ObjcClass* cls, std::size_t extra_bytes) {
  return StrongId(as<ObjcObject*>(::class_createInstance(as<Class>(cls), extra_bytes)));
}

void* object_get_indexed_ivars(ObjcObject* object) { return ::object_getIndexedIvars(as<id>(object)); }

ObjcObject* objc_msg_send_super_init(ObjcObject* self, ObjcClass* superclass) {
  return as<ObjcObject*>(apple::send_super(as<id>(self), as<Class>(superclass), apple::messages().init));
}

void objc_msg_send_super_dealloc(ObjcObject* self, ObjcClass* superclass) {
  apple::send_super(as<id>(self), as<Class>(superclass), apple::messages().dealloc);
}

void objc_init_weak(ObjcObject** location, ObjcObject* value) {
  ::objc_initWeak(reinterpret_cast<id*>(location), as<id>(value));
}

StrongId objc_load_weak_retained(ObjcObject** location) {
  return StrongId(as<ObjcObject*>(::objc_loadWeakRetained(reinterpret_cast<id*>(location))));
}

void objc_destroy_weak(ObjcObject** location) { ::objc_destroyWeak(reinterpret_cast<id*>(location)); }

}  // namespace gorvath_kelvo::platform
