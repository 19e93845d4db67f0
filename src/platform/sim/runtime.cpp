#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/appkit.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/live_objects.h"
#include "platform/sim/world/registry.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct ObjcSelector {
  std::string name;
};

struct ObjcProtocol {
  std::string name;
};

using sim::Method;

struct ObjcClass {
  std::string name;
  ObjcClass* superclass = nullptr;
  std::map<Selector, Method> methods;
  std::vector<ObjcProtocol*> protocols;
  bool registered = false;
};

struct ObjcObject {
  long strong = 1;  // guarded by the runtime's mutex
  bool deallocating = false;
  ObjcClass* cls = nullptr;
  void* extra = nullptr;
};

namespace {

// The runtime's tables live as long as the process, as the real runtime's do.
struct Runtime {
  std::mutex mutex;
  std::map<std::string, ObjcSelector*, std::less<>> selectors;
  std::map<std::string, ObjcClass*, std::less<>> classes;
  std::map<std::string, ObjcProtocol*, std::less<>> protocols;
  std::map<ObjcObject*, std::set<ObjcObject**>> weak;
  std::atomic<long> live{0};

  Runtime() {
    auto* root = new ObjcClass{"NSObject", nullptr, {}, {}, true};
    classes.emplace(root->name, root);
    for (const char* name : {"NSObject", "NSMenuDelegate", "NSApplicationDelegate"})
      protocols.emplace(name, new ObjcProtocol{name});
  }
};

Runtime& runtime() { return sim::immortal<Runtime>(); }

const Method* lookup(ObjcClass* cls, Selector selector) {
  for (; cls != nullptr; cls = cls->superclass) {
    auto it = cls->methods.find(selector);
    if (it != cls->methods.end()) return &it->second;
  }
  return nullptr;
}

void free_object(ObjcObject* object) {
  std::free(object->extra);
  delete object;
  runtime().live.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

ObjcObject* objc_retain(ObjcObject* object) {
  if (object == nullptr) return nullptr;
  std::lock_guard lock(runtime().mutex);
  ++object->strong;
  return object;
}

void objc_release(ObjcObject* object) {
  if (object == nullptr) return;
  auto& rt = runtime();
  {
    std::lock_guard lock(rt.mutex);
    if (--object->strong > 0) return;
    object->deallocating = true;
    if (auto it = rt.weak.find(object); it != rt.weak.end()) {
      for (ObjcObject** location : it->second) *location = nullptr;
      rt.weak.erase(it);
    }
  }
  static const Selector dealloc = sel_register_name("dealloc");
  if (const auto* method = lookup(object->cls, dealloc)) {
    std::get<MethodNoArgument> (*method)(object, dealloc);
  } else {
    free_object(object);
  }
}

Selector sel_register_name(std::string_view name) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  auto it = rt.selectors.find(name);
  if (it == rt.selectors.end()) it = rt.selectors.emplace(std::string(name), new ObjcSelector{std::string(name)}).first;
  return it->second;
}

std::string_view sim::sel_get_name(Selector selector) { return selector->name; }

ObjcClass* objc_get_class(std::string_view name) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  auto it = rt.classes.find(name);
  return it != rt.classes.end() && it->second->registered ? it->second : nullptr;
}

ObjcProtocol* objc_get_protocol(std::string_view name) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  auto it = rt.protocols.find(name);
  return it != rt.protocols.end() ? it->second : nullptr;
}

ObjcClass* objc_allocate_class_pair(ObjcClass* superclass, std::string_view name) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  if (rt.classes.contains(name)) return nullptr;
  auto* cls = new ObjcClass{std::string(name), superclass, {}, {}, false};
  rt.classes.emplace(cls->name, cls);
  return cls;
}

bool class_add_protocol(ObjcClass* cls, ObjcProtocol* protocol) {
  std::lock_guard lock(runtime().mutex);
  for (auto* p : cls->protocols) {
    if (p == protocol) return false;
  }
  cls->protocols.push_back(protocol);
  return true;
}

bool sim::add_method(ObjcClass* cls, Selector selector, Method implementation) {
  std::lock_guard lock(runtime().mutex);
  return cls->methods.emplace(selector, implementation).second;
}

bool class_add_method(ObjcClass* cls, Selector selector, MethodNoArgument implementation) {
  return sim::add_method(cls, selector, implementation);
}

bool class_add_method(ObjcClass* cls, Selector selector, MethodOneObject implementation) {
  return sim::add_method(cls, selector, implementation);
}

void objc_register_class_pair(ObjcClass* cls) {
  std::lock_guard lock(runtime().mutex);
  cls->registered = true;
}

StrongId class_create_instance(ObjcClass* cls, std::size_t extra_bytes) {
  auto* object = new ObjcObject;
  object->cls = cls;
  if (extra_bytes > 0) {
    object->extra = std::aligned_alloc(16, (extra_bytes + 15) / 16 * 16);
    std::memset(object->extra, 0, extra_bytes);
  }
  runtime().live.fetch_add(1, std::memory_order_relaxed);
  return StrongId(object);
}

void* object_get_indexed_ivars(ObjcObject* object) { return object->extra; }
ObjcClass* sim::object_get_class(ObjcObject* object) { return object->cls; }

ObjcObject* objc_msg_send_super_init(ObjcObject* self, ObjcClass*) { return self; }

void objc_msg_send_super_dealloc(ObjcObject* self, ObjcClass*) { free_object(self); }

void objc_init_weak(ObjcObject** location, ObjcObject* value) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  if (value != nullptr && value->deallocating) value = nullptr;
  *location = value;
  if (value != nullptr) rt.weak[value].insert(location);
}

StrongId objc_load_weak_retained(ObjcObject** location) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  ObjcObject* value = *location;
  if (value == nullptr || value->deallocating) return StrongId();
  ++value->strong;
  return StrongId(value);
}

void objc_destroy_weak(ObjcObject** location) {
  auto& rt = runtime();
  std::lock_guard lock(rt.mutex);
  if (ObjcObject* value = *location) {
    if (auto it = rt.weak.find(value); it != rt.weak.end()) {
      it->second.erase(location);
      if (it->second.empty()) rt.weak.erase(it);
    }
  }
  *location = nullptr;
}

namespace sim {

std::vector<std::string> protocols_of(ObjcClass* cls) {
  std::lock_guard lock(runtime().mutex);
  std::vector<std::string> names;
  for (const auto* protocol : cls->protocols) names.push_back(protocol->name);
  return names;
}

bool responds_to(ObjcObject* object, Selector selector) {
  std::lock_guard lock(runtime().mutex);
  return lookup(object->cls, selector) != nullptr;
}

void send(ObjcObject* object, Selector selector, ObjcObject* argument) {
  const Method* method = nullptr;
  {
    std::lock_guard lock(runtime().mutex);
    method = lookup(object->cls, selector);
  }
  if (method == nullptr) return;
  // The runtime hands the argument on as whatever the method's prototype says it is.
  std::visit(
      [&](auto implementation) {
        using M = decltype(implementation);
        if constexpr (std::is_same_v<M, MethodNoArgument>) {
          implementation(object, selector);
        } else if constexpr (std::is_same_v<M, MethodOneObject>) {
          implementation(object, selector, argument);
        } else if constexpr (std::is_same_v<M, MenuDelegateMethod>) {
          implementation(object, selector, reinterpret_cast<MenuObject*>(argument));
        } else {
          implementation(object, selector, reinterpret_cast<MenuItemObject*>(argument));
        }
      },
      *method);
}

long live_objc_objects() { return runtime().live.load(std::memory_order_relaxed); }

namespace {

// The pools in place on this thread, innermost last: only how many matters here.
thread_local int pools_in_place = 0;
std::atomic<long> missing{0};

}  // namespace

void autoreleased(std::string_view class_name) {
  if (pools_in_place > 0) return;
  missing.fetch_add(1, std::memory_order_relaxed);
  const std::string line = "objc[" + std::to_string(::getpid()) + "]: MISSING POOLS: Object of class " +
                           std::string(class_name) + " autoreleased with no pool in place - just leaking\n";
  [[maybe_unused]] auto ignored = ::write(2, line.data(), line.size());
}

long missing_pools() { return missing.load(std::memory_order_relaxed); }

}  // namespace sim

AutoreleasePool::AutoreleasePool() : pool_(nullptr) { ++sim::pools_in_place; }
AutoreleasePool::~AutoreleasePool() { --sim::pools_in_place; }

}  // namespace gorvath_kelvo::platform
