// What answers a message: the double's lookup behind objc_msgSend, which keeps the rules a
// message meets on a Mac before it runs (a deallocated receiver, a main-thread-only class
// used from another thread, a selector nobody implements).

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/frameworks/objects.h"

using namespace gorvath_kelvo::frameworks;

extern "C" {
void gk_frameworks_nil_result(void);
}

namespace {

std::string hex(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// Only objects the double counts can be zombies; a class or a compiled constant is never one.
void check_receiver(id receiver, SEL selector) {
  const Class cls = object_getClass(receiver);
  const bool to_class = cls != nullptr && class_isMetaClass(cls);
  if (!to_class && is_zombie(receiver)) {
    rule_broken(message_name(receiver, selector) + ": message sent to deallocated instance " + hex(receiver));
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
              (to_class ? "class " : "instance ") + hex(receiver));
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
