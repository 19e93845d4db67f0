// What answers a message: the double's lookup behind objc_msgSend, which keeps the rules a
// message meets on a Mac before it runs (a deallocated receiver, a main-thread-only class
// used from another thread, a selector nobody implements).

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/frameworks/objects.h"

using namespace gorvath_kelvo::frameworks;

extern "C" {
void gk_frameworks_nil_result(void);
}

namespace {

// Only objects the double counts can be zombies; a class or a compiled constant is never one.
void check_receiver(id receiver, SEL selector) {
  const Class cls = object_getClass(receiver);
  const bool to_class = cls != nullptr && class_isMetaClass(cls);
  if (!to_class && is_zombie(receiver)) {
    rule_broken(message_name(receiver, selector) + ": message sent to deallocated instance " + address_of(receiver));
  }
  const Class checked = to_class ? reinterpret_cast<Class>(receiver) : cls;
  if (is_main_thread_only(checked) && !on_main_thread()) {
    rule_broken(message_name(receiver, selector) + " must be used from the main thread only");
  }
}

// An unrecognised selector: +[Class selector] for a class, -[Class selector] for an instance.
IMP unrecognised(id receiver, SEL selector) {
  const Class cls = object_getClass(receiver);
  const bool to_class = cls != nullptr && class_isMetaClass(cls);
  rule_broken(message_name(receiver, selector) + ": unrecognized selector sent to " +
              (to_class ? "class " : "instance ") + address_of(receiver));
}

}  // namespace

extern "C" {

Class object_getClass(id object) { return object == nullptr ? nullptr : *reinterpret_cast<Class*>(object); }

IMP gk_frameworks_lookup(id receiver, SEL selector) {
  if (receiver == nullptr) return &gk_frameworks_nil_result;
  check_receiver(receiver, selector);
  return objc_msg_lookup(receiver, selector);
}

IMP gk_frameworks_lookup_stret(id receiver, SEL selector) {
  // A structure result through memory is left as it was for nil: the caller must not send.
  if (receiver == nullptr)
    rule_broken(std::string("[nil ") + sel_getName(selector) +
                "]: a structure result from a message to nil is undefined");
  check_receiver(receiver, selector);
  return objc_msg_lookup(receiver, selector);
}

IMP gk_frameworks_lookup_super(objc_super* super, SEL selector) {
  check_receiver(super->receiver, selector);
  return objc_msg_lookup_super(super, selector);
}

}  // extern "C"

namespace gorvath_kelvo::frameworks {
void start_messaging() { __objc_msg_forward2 = &unrecognised; }
}  // namespace gorvath_kelvo::frameworks

// Methods the program adds: the frameworks call them with Apple's prototype, so their
// encoding must be the one Apple gives (x86-64: the frame size, then each argument's offset).
namespace {

struct KnownMethod {
  const char* selector;
  const char* types;
};
// The frameworks' callbacks: NSMenuDelegate's, NSApplicationDelegate's, and NSObject's dealloc.
constexpr KnownMethod kApplesMethods[] = {
    {"menuNeedsUpdate:", "v24@0:8@16"},
    {"menuWillOpen:", "v24@0:8@16"},
    {"menuDidClose:", "v24@0:8@16"},
    {"applicationDidFinishLaunching:", "v24@0:8@16"},
    {"applicationWillTerminate:", "v24@0:8@16"},
    {"dealloc", "v16@0:8"},
};

// How many arguments an encoding gives after the receiver and the selector, or -1 when it is
// not one: a type, then a frame size, then each argument's type and offset (the sizes and
// offsets may be left out).
int encoded_arguments(std::string_view types) {
  std::size_t i = 0;
  int count = -1;  // the result's type does not count
  while (i < types.size()) {
    while (i < types.size() && std::string_view("rnNoORV").find(types[i]) != std::string_view::npos) ++i;
    if (i >= types.size()) return -1;
    if (types[i] == '{' || types[i] == '(' || types[i] == '[') {
      const char close = types[i] == '{' ? '}' : types[i] == '(' ? ')' : ']';
      const char open = types[i];
      int depth = 0;
      for (; i < types.size(); ++i) {
        if (types[i] == open) ++depth;
        if (types[i] == close && --depth == 0) break;
      }
      if (i >= types.size()) return -1;
      ++i;
    } else if (types[i] == '^') {
      ++i;
      continue;  // the pointed-to type follows as part of this one
    } else {
      ++i;
    }
    // The frame offsets are optional ("v@:" is as good as "v16@0:8").
    while (i < types.size() && types[i] >= '0' && types[i] <= '9') ++i;
    ++count;
  }
  return count - 2;
}

// The types alone: the runtime reads no more of an encoding.
std::string without_offsets(std::string_view types) {
  std::string kept;
  for (const char t : types) {
    if (t < '0' || t > '9') kept += t;
  }
  return kept;
}

}  // namespace

extern "C" BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types) {
  const std::string selector = sel_getName(name);
  const std::string method = std::string("class_addMethod(") + class_getName(cls) + ", " + selector + ")";
  if (types == nullptr) rule_broken(method + ": no type encoding");
  for (const auto& known : kApplesMethods) {
    if (selector == known.selector && without_offsets(types) != without_offsets(known.types)) {
      rule_broken(method + ": encoding \"" + types + "\" where Apple's is \"" + known.types + "\"");
    }
  }
  const auto colons = static_cast<int>(std::count(selector.begin(), selector.end(), ':'));
  if (encoded_arguments(types) != colons) {
    rule_broken(method + ": encoding \"" + types + "\" does not give the selector's " + std::to_string(colons) +
                " argument(s)");
  }
  return runtime_class_add_method(cls, name, imp, types);
}
