#pragma once

// The Objective-C runtime: classes, selectors, messaging, class building, and the ARC
// entry points. Reference counts follow the runtime's rules: alloc, new, copy and retain
// give the caller a strong reference; anything else gives an object the caller does not own.

#include "platform/apple/declarations/mode.h"

#if GK_MACOS_HEADERS != GK_MACOS_FROM_OWN
#include <objc/message.h>
#include <objc/runtime.h>
#else
#include <stddef.h>

extern "C" {

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
/// A method implementation; cast to the method's prototype (self, _cmd, arguments) to call.
typedef void (*IMP)(void);
/// A protocol object (an Objective-C object outside Objective-C).
typedef struct objc_object Protocol;

#if GK_MACOS_ARM64
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif

/// sel_registerName: the selector of that name, registered on first use.
GK_MACOS_AVAILABLE(10.0) SEL sel_registerName(const char* str);
/// sel_getName: the selector's name, valid for the life of the process.
GK_MACOS_AVAILABLE(10.0) const char* sel_getName(SEL sel);

/// objc_getClass: the class of that name, or null when no loaded image defines it.
GK_MACOS_AVAILABLE(10.0) Class objc_getClass(const char* name);
/// objc_getProtocol: the protocol of that name, or null.
GK_MACOS_AVAILABLE(10.5) Protocol* objc_getProtocol(const char* name);
/// object_getClass: the object's class (null for null).
GK_MACOS_AVAILABLE(10.5) Class object_getClass(id obj);

/// class_getSuperclass: the class's superclass, or null for a root class.
GK_MACOS_AVAILABLE(10.5) Class class_getSuperclass(Class cls);

/// objc_allocateClassPair: a new class and metaclass, to be filled and registered, or null
/// when the name is taken. `extraBytes` are indexed ivars of the class objects themselves.
GK_MACOS_AVAILABLE(10.5) Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
/// class_addMethod: false when the class already implements the selector itself.
GK_MACOS_AVAILABLE(10.5) BOOL class_addMethod(Class cls, SEL name, IMP imp, const char* types);
/// class_addProtocol: false when the class already conforms.
GK_MACOS_AVAILABLE(10.5) BOOL class_addProtocol(Class cls, Protocol* protocol);
/// objc_registerClassPair: the class can be used from now on.
GK_MACOS_AVAILABLE(10.5) void objc_registerClassPair(Class cls);
/// class_createInstance: a new instance with `extraBytes` of zeroed storage after its
/// ivars, owned by the caller.
GK_MACOS_AVAILABLE(10.0) id class_createInstance(Class cls, size_t extraBytes);
/// object_getIndexedIvars: the instance's extra storage.
GK_MACOS_AVAILABLE(10.0) void* object_getIndexedIvars(id obj);

/// A method of a class: its selector, its implementation and its type encoding.
typedef struct objc_method* Method;
/// A method as a protocol declares it: its selector and its type encoding.
struct objc_method_description {
  SEL name;
  char* types;
};

/// class_getName: the class's name, or "nil" for null.
GK_MACOS_AVAILABLE(10.5) const char* class_getName(Class cls);
/// class_getInstanceMethod: the instance method the class or a superclass has for the
/// selector, or null.
GK_MACOS_AVAILABLE(10.0) Method class_getInstanceMethod(Class cls, SEL name);
/// class_getClassMethod: the class method the class or a superclass has for the selector,
/// or null.
GK_MACOS_AVAILABLE(10.0) Method class_getClassMethod(Class cls, SEL name);
/// class_copyMethodList: the instance methods the class itself has (not its superclasses'),
/// in a block the caller frees, and their number in *outCount; null when it has none.
GK_MACOS_AVAILABLE(10.5) Method* class_copyMethodList(Class cls, unsigned int* outCount);
/// class_copyProtocolList: the protocols the class itself adopts, in a block the caller
/// frees, and their number in *outCount; null when it adopts none.
GK_MACOS_AVAILABLE(10.5) Protocol** class_copyProtocolList(Class cls, unsigned int* outCount);
/// class_conformsToProtocol: whether the class adopts the protocol (not its superclasses).
GK_MACOS_AVAILABLE(10.5) BOOL class_conformsToProtocol(Class cls, Protocol* protocol);
/// method_getName: the method's selector.
GK_MACOS_AVAILABLE(10.5) SEL method_getName(Method m);
/// method_getTypeEncoding: the method's type encoding (result, receiver, selector and
/// arguments, each with its frame offset), or null.
GK_MACOS_AVAILABLE(10.5) const char* method_getTypeEncoding(Method m);
/// protocol_getName: the protocol's name.
GK_MACOS_AVAILABLE(10.5) const char* protocol_getName(Protocol* proto);
/// protocol_getMethodDescription: the protocol's (or an incorporated protocol's) required or
/// optional, instance or class method of that selector; both fields null when it has none.
GK_MACOS_AVAILABLE(10.5)
struct objc_method_description protocol_getMethodDescription(Protocol* proto, SEL aSel, BOOL isRequiredMethod,
                                                             BOOL isInstanceMethod);

/// The receiver and the class where a [super ...] message starts its method search.
struct objc_super {
  id receiver;
  Class super_class;
};

/// The message senders: never called with this prototype, always cast to the method's own
/// (see objc_bridge.h).
GK_MACOS_AVAILABLE(10.0) void objc_msgSend(void);
GK_MACOS_AVAILABLE(10.0) void objc_msgSendSuper(void);
#if GK_MACOS_X86_64
/// x86-64 only: methods whose result the ABI returns in memory.
GK_MACOS_AVAILABLE(10.0) void objc_msgSend_stret(void);
#endif

}  // extern "C"
#endif

// The runtime entry points that compiled ARC code calls, documented with clang's
// Objective-C ARC reference ("Runtime support") and exported by libobjc since macOS 10.7,
// but declared in no public header.
extern "C" {

/// objc_retain: one more strong reference; gives the object (null for null).
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) id objc_retain(id value);
/// objc_release: gives back a strong reference; the last one deallocates the object.
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) void objc_release(id value);
/// objc_initWeak: `*location`, uninitialised, becomes a weak reference to the value; gives
/// the value, or null when it is null or already deallocating.
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) id objc_initWeak(id* location, id value);
/// objc_loadWeakRetained: a strong reference to the object `*location` refers to, or null
/// once it has begun deallocating.
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) id objc_loadWeakRetained(id* location);
/// objc_destroyWeak: ends the weak reference at `*location`.
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) void objc_destroyWeak(id* location);
/// objc_autoreleasePoolPush: a new innermost autorelease pool; gives its token.
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) void* objc_autoreleasePoolPush(void);
/// objc_autoreleasePoolPop: drains the pool of that token and every pool pushed after it.
/// https://clang.llvm.org/docs/AutomaticReferenceCounting.html#runtime-support
GK_MACOS_AVAILABLE(10.7) void objc_autoreleasePoolPop(void* pool);

}  // extern "C"
