#pragma once

// The double's object model: every object it hands out, and every object the program makes
// with class_createInstance, is one Objective-C object with one retain count that
// CoreFoundation's CFRetain/CFRelease and Objective-C's retain/release share (toll-free
// bridging); a deallocated object stays behind as a zombie, so that a message or a release
// sent to it stops the run instead of reading freed memory.

#include <memory>
#include <string>
#include <string_view>

#include "platform/frameworks/c_api.h"

namespace gorvath_kelvo::frameworks {

/// The exit status of a run that broke one of Apple's rules.
inline constexpr int kRuleBroken = 70;

/// An object's address as the runtime's diagnostics write it ("0x…").
std::string address_of(const void* pointer);

/// The GNU runtime's own class_addMethod (the double's exported one checks encodings first).
BOOL runtime_class_add_method(Class cls, SEL name, IMP imp, const char* types);

/// Writes `line` (what broke which rule, naming the call) and ends the process at once with
/// kRuleBroken.
[[noreturn]] void rule_broken(const std::string& line);

/// What an object of the double holds besides its class: its value or the simulated
/// object it stands for. Destroyed when the object is deallocated.
struct Payload {
  virtual ~Payload() = default;
};

/// How an object of a class of the double answers CFGetTypeID and CFCopyTypeIDDescription.
struct CFType {
  CFTypeID id = 0;
  const char* description = "";
};

/// A new object of `cls` with `extra` zeroed bytes after its instance variables, retained
/// once for the caller. `payload`, if any, goes with it.
id make_object(Class cls, std::size_t extra, std::unique_ptr<Payload> payload = nullptr);
/// An object that lives as long as the process (a constant, a shared instance): the leak
/// check at exit passes over it, and releases never end it.
id make_shared_object(Class cls, std::unique_ptr<Payload> payload = nullptr);

/// The object's payload as a T, or the run stops with `function`'s name: the object is not
/// one that function takes (a message or a call sent to the wrong object).
template <class T>
T& payload_as(const void* object, std::string_view function);
Payload* payload_of(const void* object);
/// Gives an object made by +alloc its payload (an -init... method of the double).
void set_payload(id object, std::unique_ptr<Payload> payload);

/// One more reference; `function` names the call for the line of a broken rule.
id retain(id object, std::string_view function);
/// One reference less; the last one deallocates the object (its class's dealloc).
void release(id object, std::string_view function);
/// References the system keeps (a run loop's to its sources): the leak check at exit does
/// not count them as the program's.
void hold_for_the_system(id object, int change);
/// Into the innermost autorelease pool of this thread; none is a broken rule.
id autorelease(id object);

/// Whether the object was made by the double or the program and is not deallocated.
bool alive(const void* object);
/// Whether the object was made by the double or the program and is deallocated.
bool is_zombie(const void* object);
/// The name of the object's class, or of the class itself.
std::string class_name_of(const void* object);
/// "-[Class selector]" or "+[Class selector]" for a message to `receiver`.
std::string message_name(id receiver, SEL selector);

/// The CoreFoundation type of an object of the double.
CFType cf_type_of(const void* object, std::string_view function);

/// Whether this thread is the process's main thread.
bool on_main_thread();

/// A class of the double: a subclass of `superclass` (or a root class), registered at once,
/// whose instances answer CFGetTypeID with `type`.
Class define_class(const char* name, Class superclass, CFType type = {});
/// Adds an instance method (or, on the metaclass, a class method) with Apple's encoding.
void define_method(Class cls, const char* selector, IMP implementation, const char* types);
void define_class_method(Class cls, const char* selector, IMP implementation, const char* types);
/// Marks the class, its subclasses included, as one Apple lets only the main thread use.
void main_thread_only(Class cls);
bool is_main_thread_only(Class cls);

/// The root class, NSObject.
Class root_class();

namespace detail {
Payload& checked_payload(const void* object, std::string_view function, const char* wanted, bool (*is)(Payload*));
}

template <class T>
T& payload_as(const void* object, std::string_view function) {
  return static_cast<T&>(
      detail::checked_payload(object, function, T::kKind, [](Payload* p) { return dynamic_cast<T*>(p) != nullptr; }));
}

}  // namespace gorvath_kelvo::frameworks

// The GNU runtime's own entry points that the double builds on (libobjc4, gcc's
// Objective-C runtime), declared as its documentation gives them.
extern "C" {
IMP objc_msg_lookup(id receiver, SEL op);
IMP objc_msg_lookup_super(objc_super* super, SEL sel);
extern IMP (*__objc_msg_forward2)(id, SEL);
Class objc_allocateClassPair(Class superclass, const char* name, std::size_t extraBytes);
void objc_registerClassPair(Class cls);
BOOL class_addIvar(Class cls, const char* name, std::size_t size, unsigned char log2_alignment, const char* types);
BOOL class_isMetaClass(Class cls);
Class class_getSuperclass(Class cls);
const char* class_getName(Class cls);
std::size_t class_getInstanceSize(Class cls);
Class objc_getClass(const char* name);
Class objc_getMetaClass(const char* name);
SEL sel_registerName(const char* name);
const char* sel_getName(SEL sel);
Class object_getClass(id object);
}
