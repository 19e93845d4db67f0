/*
 * Keeps a record for every object the double or the program allocates, keyed by address under one
 * lock: its class, reference count, lifecycle flags, references held outside and payload.
 * make_object allocates and records an object. retain and release adjust the count, and the last
 * release sends dealloc through the runtime, ending in root_dealloc, which clears weak references,
 * destroys the payload and leaves the memory behind marked dead. Later use is then caught as use
 * of a zombie. Autorelease pools are per-thread stacks drained by objc_autoreleasePoolPop. Class
 * facts (CoreFoundation type, main-thread-only) are looked up along the superclass chain, and
 * check_leaks runs at exit.
 */
#include "platform/frameworks/objects.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace gorvath_kelvo::frameworks {
namespace {

// references starts at 1 for the creator's reference. deallocating covers the window between the
// last release and root_dealloc; dead is set by root_dealloc and never cleared.
struct Record {
  Class cls = nullptr;
  long references = 1;
  bool deallocating = false;
  bool dead = false;
  bool shared = false;
  long system_holds = 0;
  std::unique_ptr<Payload> payload;
};

// Per-class facts, inherited: both cf_type_of and is_main_thread_only search the superclass chain
// for them.
struct ClassFacts {
  CFType type;
  bool main_thread_only = false;
};

// One lock over every object, weak reference and pool: the double is slow on purpose
// nowhere, and simple everywhere.
struct Objects {
  // Recursive because locked functions call others that lock again; for example, retain calls
  // class_name_of while holding the lock.
  std::recursive_mutex mutex;
  std::unordered_map<const void*, Record> records;
  std::unordered_map<const void*, std::set<id*>> weak_locations;
  // Each thread's stack of pools, innermost last; each pool lists its objects in the order they
  // were autoreleased.
  std::map<std::thread::id, std::vector<std::vector<id>>> pools;
  std::unordered_map<Class, ClassFacts> classes;
};

// Allocated and never deleted, so the registry is never destroyed at exit and stays usable by
// check_leaks and by any release that comes late.
Objects& objects() {
  static auto& all = *new Objects;
  return all;
}

Record* record_of(Objects& all, const void* object) {
  auto found = all.records.find(object);
  return found == all.records.end() ? nullptr : &found->second;
}

// The main thread's kernel thread id equals the process id, which on_main_thread compares against
// gettid.
const pid_t kMainThread = getpid();

Class root = nullptr;

}  // namespace

std::string address_of(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// The program's exported class_addMethod is the checking wrapper, so the runtime's own function is
// found with RTLD_NEXT, resolved once and cached.
BOOL runtime_class_add_method(Class cls, SEL name, IMP imp, const char* types) {
  using ClassAddMethod = BOOL (*)(Class, SEL, IMP, const char*);
  static const auto add = reinterpret_cast<ClassAddMethod>(dlsym(RTLD_NEXT, "class_addMethod"));
  return add(cls, name, imp, types);
}

// Writes with a single write(2) and leaves through _exit, so no stdio buffers are flushed and no
// atexit handlers run; check_leaks is skipped after a broken rule.
void rule_broken(const std::string& line) {
  const std::string text = "frameworks double: " + line + "\n";
  ssize_t ignored = ::write(2, text.data(), text.size());
  static_cast<void>(ignored);
  _exit(kRuleBroken);
}

bool on_main_thread() { return static_cast<pid_t>(syscall(SYS_gettid)) == kMainThread; }

// Calloc zeroes the instance and its extra bytes. The size is at least one class pointer, so the
// isa slot always fits. The memory is recorded with one reference, and assigning a fresh Record
// resets any entry already at that address.
id make_object(Class cls, std::size_t extra, std::unique_ptr<Payload> payload) {
  const std::size_t size = class_getInstanceSize(cls) + extra;
  void* memory = std::calloc(1, size < sizeof(Class) ? sizeof(Class) : size);
  if (memory == nullptr) rule_broken("out of memory making an instance of " + std::string(class_getName(cls)));
  *static_cast<Class*>(memory) = cls;
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  Record& record = all.records[memory];
  record = Record{};
  record.cls = cls;
  record.payload = std::move(payload);
  return static_cast<id>(memory);
}

// Marking the object shared makes release a no-op for it and excludes it from the leak check.
id make_shared_object(Class cls, std::unique_ptr<Payload> payload) {
  const id object = make_object(cls, 0, std::move(payload));
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  record_of(all, object)->shared = true;
  return object;
}

Payload* payload_of(const void* object) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  Record* record = record_of(all, object);
  return record == nullptr ? nullptr : record->payload.get();
}

// Lets an -init method attach a payload exactly once to a live object; a second init, or an init
// on a dead object, ends the program.
void set_payload(id object, std::unique_ptr<Payload> payload) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  Record* record = record_of(all, object);
  if (record == nullptr || record->dead) rule_broken("an -init... method sent to an object that is not alive");
  if (record->payload != nullptr) rule_broken(std::string("-init... sent twice to a ") + class_getName(record->cls));
  record->payload = std::move(payload);
}

namespace detail {
// Checks in order: null, not recorded, dead, then missing or wrong payload kind. Each failure
// names the calling function. The returned reference outlives the lock, so it is valid only while
// the object lives.
Payload& checked_payload(const void* object, std::string_view function, const char* wanted, bool (*is)(Payload*)) {
  if (object == nullptr) rule_broken(std::string(function) + ": null " + wanted);
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  Record* record = record_of(all, object);
  if (record == nullptr) rule_broken(std::string(function) + ": " + address_of(object) + " is not an object");
  if (record->dead) {
    rule_broken(std::string(function) + ": " + wanted + " " + address_of(object) +
                " used after it was deallocated (a " + class_getName(record->cls) + ")");
  }
  if (record->payload == nullptr || !is(record->payload.get())) {
    rule_broken(std::string(function) + ": " + address_of(object) + " is a " + class_getName(record->cls) + ", not a " +
                wanted);
  }
  return *record->payload;
}
}  // namespace detail

id retain(id object, std::string_view function) {
  if (object == nullptr) return nullptr;
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  Record* record = record_of(all, object);
  if (record == nullptr) return object;  // a class or a compiled constant: never counted
  // An object being deallocated is refused like a dead one, because its dealloc is already under
  // way.
  if (record->dead || record->deallocating) {
    rule_broken(std::string(function) + ": " + class_name_of(object) + " " + address_of(object) +
                " retained after it was deallocated");
  }
  ++record->references;
  return object;
}

// Example: a new object has 1 reference; retain makes 2; release makes 1 and returns; the next
// release reaches 0, sets deallocating, and sends dealloc.
void release(id object, std::string_view function) {
  if (object == nullptr) return;
  Objects& all = objects();
  {
    const std::lock_guard lock(all.mutex);
    Record* record = record_of(all, object);
    if (record == nullptr) return;
    if (record->dead || record->deallocating) {
      rule_broken(std::string(function) + ": " + class_name_of(object) + " " + address_of(object) +
                  " released after it was deallocated (one release too many)");
    }
    // Shared objects are checked only after the dead check, so their count never falls and they
    // are never deallocated.
    if (record->shared) return;
    if (--record->references > 0) return;
    // The scope ends here so that dealloc runs without the lock held; the program's own dealloc
    // and the payload destructors may message other objects.
    record->deallocating = true;
  }
  // dealloc, sent as the runtime sends it, so that a class of the program can take part.
  using Dealloc = void (*)(id, SEL);
  static const SEL dealloc = sel_registerName("dealloc");
  reinterpret_cast<Dealloc>(objc_msg_lookup(object, dealloc))(object, dealloc);
}

// Counts references held outside the program's code. Positive and negative changes add up, and
// check_leaks subtracts the total. Unrecorded objects are ignored.
void hold_for_the_system(id object, int change) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  if (Record* record = record_of(all, object)) record->system_holds += change;
}

// Adds the object to the innermost pool of the calling thread; autoreleasing with no pool in place
// ends the program.
id autorelease(id object) {
  if (object == nullptr) return nullptr;
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  auto& stack = all.pools[std::this_thread::get_id()];
  if (stack.empty()) {
    rule_broken("objc_autorelease: " + class_name_of(object) + " " + address_of(object) +
                " autoreleased with no pool in place");
  }
  stack.back().push_back(object);
  return object;
}

// Unrecorded objects, such as classes, are neither alive nor zombies.
bool alive(const void* object) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  const Record* record = record_of(all, object);
  return record != nullptr && !record->dead;
}

bool is_zombie(const void* object) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  const Record* record = record_of(all, object);
  return record != nullptr && record->dead;
}

std::string class_name_of(const void* object) {
  if (object == nullptr) return "nil";
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  if (const Record* record = record_of(all, object)) return class_getName(record->cls);
  // For an unrecorded object, such as a class or a compiled constant, the name comes from its isa.
  const Class cls = object_getClass(static_cast<id>(const_cast<void*>(object)));
  return cls == nullptr ? "?" : class_getName(cls);
}

// Builds the message name as reported on a Mac, for example "+[NSString stringWithUTF8String:]"
// for a class receiver, or "-[NSArray count]" for an instance.
std::string message_name(id receiver, SEL selector) {
  const Class cls = object_getClass(receiver);
  const bool to_class = cls != nullptr && class_isMetaClass(cls);
  const std::string name = to_class ? class_getName(reinterpret_cast<Class>(receiver)) : class_name_of(receiver);
  return std::string(to_class ? "+[" : "-[") + name + " " + sel_getName(selector) + "]";
}

CFType cf_type_of(const void* object, std::string_view function) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  const Record* record = record_of(all, object);
  if (record == nullptr)
    rule_broken(std::string(function) + ": " + address_of(object) + " is not a CoreFoundation object");
  if (record->dead) rule_broken(std::string(function) + ": " + address_of(object) + " used after it was deallocated");
  // Returns the nearest class in the chain whose type id is not 0. __NSCFBoolean reports its own
  // type, while a program's subclass of NSArray would report CFArray's.
  for (Class cls = record->cls; cls != nullptr; cls = class_getSuperclass(cls)) {
    if (auto facts = all.classes.find(cls); facts != all.classes.end() && facts->second.type.id != 0) {
      return facts->second.type;
    }
  }
  rule_broken(std::string(function) + ": a " + class_getName(record->cls) + " is not a CoreFoundation object");
}

// objc_allocateClassPair gives null when the name is already taken, which is treated as a broken
// rule.
Class define_class(const char* name, Class superclass, CFType type) {
  const Class cls = objc_allocateClassPair(superclass, name, 0);
  if (cls == nullptr) rule_broken(std::string("the double's class ") + name + " exists already");
  if (superclass == nullptr) {
    // A root class has no instance variables of its own but the class pointer, which the
    // GNU runtime leaves to the class to declare.
    class_addIvar(cls, "isa", sizeof(Class), 3, "#");
  }
  objc_registerClassPair(cls);
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  all.classes[cls].type = type;
  return cls;
}

void define_method(Class cls, const char* selector, IMP implementation, const char* types) {
  if (!runtime_class_add_method(cls, sel_registerName(selector), implementation, types)) {
    rule_broken(std::string("the double's method ") + selector + " of " + class_getName(cls) + " exists already");
  }
}

void define_class_method(Class cls, const char* selector, IMP implementation, const char* types) {
  // Class methods live on the metaclass, which object_getClass returns for a class.
  define_method(object_getClass(reinterpret_cast<id>(cls)), selector, implementation, types);
}

void main_thread_only(Class cls) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  all.classes[cls].main_thread_only = true;
}

// A class is main-thread-only if it or any superclass was marked.
bool is_main_thread_only(Class cls) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  for (; cls != nullptr; cls = class_getSuperclass(cls)) {
    if (auto facts = all.classes.find(cls); facts != all.classes.end() && facts->second.main_thread_only) return true;
  }
  return false;
}

// Null until start_root has run.
Class root_class() { return root; }

// The root class's methods and the runtime's reference-counting entry points.
namespace {

// The new object has no payload yet; an -init method may attach one through set_payload.
id root_alloc(id self, SEL) { return make_object(reinterpret_cast<Class>(self), 0); }
id root_init(id self, SEL) { return self; }
// +new is +alloc then -init, sent as messages so that a class's own -init runs.
id root_new(id self, SEL) {
  static const SEL init = sel_registerName("init");
  const id object = make_object(reinterpret_cast<Class>(self), 0);
  return reinterpret_cast<id (*)(id, SEL)>(objc_msg_lookup(object, init))(object, init);
}
Class root_class_of_class(id self, SEL) { return reinterpret_cast<Class>(self); }
Class root_class_of_instance(id self, SEL) { return object_getClass(self); }
id root_retain(id self, SEL) { return retain(self, "-[NSObject retain]"); }
void root_release(id self, SEL) { release(self, "-[NSObject release]"); }
id root_autorelease(id self, SEL) { return autorelease(self); }
// For a class receiver, object_getClass gives the metaclass, so the walk goes through metaclasses.
BOOL root_is_kind_of_class(id self, SEL, Class wanted) {
  for (Class cls = object_getClass(self); cls != nullptr; cls = class_getSuperclass(cls)) {
    if (cls == wanted) return 1;
  }
  return 0;
}

// The end of every dealloc chain: weak references become nil, the payload goes, and the
// object stays behind as a zombie.
void root_dealloc(id self, SEL) {
  std::unique_ptr<Payload> payload;
  Objects& all = objects();
  {
    const std::lock_guard lock(all.mutex);
    if (auto weak = all.weak_locations.find(self); weak != all.weak_locations.end()) {
      for (id* location : weak->second) *location = nullptr;
      all.weak_locations.erase(weak);
    }
    Record* record = record_of(all, self);
    if (record == nullptr) return;
    payload = std::move(record->payload);
    record->dead = true;
    record->deallocating = false;
  }
  payload.reset();
}

// At exit: an object still alive that no pool holds, that is not a shared one, was never
// released by whoever owned it.
void check_leaks() {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  std::unordered_map<const void*, long> pooled;
  for (const auto& [thread, stack] : all.pools) {
    for (const auto& pool : stack) {
      for (id object : pool) ++pooled[object];
    }
  }
  std::map<std::string, int> leaked;
  for (const auto& [object, record] : all.records) {
    if (record.dead || record.shared) continue;
    if (record.references <= pooled[object] + record.system_holds) continue;
    ++leaked[class_getName(record.cls)];
  }
  if (leaked.empty()) return;
  std::string line = "objects never released at exit:";
  for (const auto& [name, count] : leaked) line += " " + std::to_string(count) + " " + name;
  rule_broken(line);
}

}  // namespace

// Installs NSObject's class and instance methods and registers the leak check with atexit. It must
// run before any class is defined under root_class.
void start_root() {
  root = define_class("NSObject", nullptr);
  define_class_method(root, "alloc", reinterpret_cast<IMP>(&root_alloc), "@16@0:8");
  define_class_method(root, "new", reinterpret_cast<IMP>(&root_new), "@16@0:8");
  define_class_method(root, "class", reinterpret_cast<IMP>(&root_class_of_class), "#16@0:8");
  define_method(root, "init", reinterpret_cast<IMP>(&root_init), "@16@0:8");
  define_method(root, "class", reinterpret_cast<IMP>(&root_class_of_instance), "#16@0:8");
  define_method(root, "retain", reinterpret_cast<IMP>(&root_retain), "@16@0:8");
  // The leading V marks release as oneway.
  define_method(root, "release", reinterpret_cast<IMP>(&root_release), "Vv16@0:8");
  define_method(root, "autorelease", reinterpret_cast<IMP>(&root_autorelease), "@16@0:8");
  define_method(root, "dealloc", reinterpret_cast<IMP>(&root_dealloc), "v16@0:8");
  define_method(root, "isKindOfClass:", reinterpret_cast<IMP>(&root_is_kind_of_class), "c24@0:8#16");
  std::atexit(&check_leaks);
}

}  // namespace gorvath_kelvo::frameworks

using namespace gorvath_kelvo::frameworks;

// The runtime's reference counting, weak references and autorelease pools
// (https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support).
extern "C" {

id objc_retain(id value) { return retain(value, "objc_retain"); }
void objc_release(id value) { release(value, "objc_release"); }
id objc_autorelease(id value) { return autorelease(value); }

// Registers the location so that root_dealloc can set it to nil. Unrecorded, dead or deallocating
// values store nil instead and are not registered.
id objc_initWeak(id* location, id value) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  const Record* record = record_of(all, value);
  if (value == nullptr || record == nullptr || record->dead || record->deallocating) {
    *location = nullptr;
    return nullptr;
  }
  *location = value;
  all.weak_locations[value].insert(location);
  return value;
}

// Returns a +1 reference that the caller must release, or nil once the object is going or gone.
id objc_loadWeakRetained(id* location) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  const id value = *location;
  if (value == nullptr) return nullptr;
  Record* record = record_of(all, value);
  if (record == nullptr || record->dead || record->deallocating) return nullptr;
  ++record->references;
  return value;
}

// Removes the location's registration, dropping the set when it empties, then clears the location.
void objc_destroyWeak(id* location) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  if (*location != nullptr) {
    if (auto weak = all.weak_locations.find(*location); weak != all.weak_locations.end()) {
      weak->second.erase(location);
      if (weak->second.empty()) all.weak_locations.erase(weak);
    }
  }
  *location = nullptr;
}

// The token is the stack depth after the push: 1 for a thread's first pool, 2 for one nested
// inside it.
void* objc_autoreleasePoolPush(void) {
  Objects& all = objects();
  const std::lock_guard lock(all.mutex);
  auto& stack = all.pools[std::this_thread::get_id()];
  stack.emplace_back();
  return reinterpret_cast<void*>(stack.size());
}

// Pops the pool named by the token and every pool above it. Example: after pushes giving 1 and 2,
// popping 1 drains both pools. Objects are released innermost pool first, and in reverse order
// within each pool, all outside the lock. An object autoreleased twice is released twice.
void objc_autoreleasePoolPop(void* token) {
  const auto depth = reinterpret_cast<std::size_t>(token);
  std::vector<id> drained;
  {
    Objects& all = objects();
    const std::lock_guard lock(all.mutex);
    auto& stack = all.pools[std::this_thread::get_id()];
    if (depth == 0 || depth > stack.size()) {
      rule_broken("objc_autoreleasePoolPop: " + std::to_string(depth) + " is not a pool of this thread");
    }
    while (stack.size() >= depth) {
      drained.insert(drained.end(), stack.back().rbegin(), stack.back().rend());
      stack.pop_back();
    }
  }
  for (id object : drained) release(object, "objc_autoreleasePoolPop");
}

// class_createInstance: every instance the program makes is counted like the double's own.
id class_createInstance(Class cls, std::size_t extraBytes) {
  if (cls == nullptr) return nullptr;
  return make_object(cls, extraBytes);
}

void* object_getIndexedIvars(id obj) {
  if (obj == nullptr) return nullptr;
  // The indexed ivars begin right after the class's instance size, where make_object placed the
  // extra bytes.
  return reinterpret_cast<char*>(obj) + class_getInstanceSize(object_getClass(obj));
}

}  // extern "C"
