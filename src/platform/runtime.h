#pragma once

// Platform: the Objective-C runtime (objects, classes, selectors, weak references).

#include <cstddef>
#include <string_view>

#include "platform/handle.h"

namespace gorvath_kelvo::platform {

/// An Objective-C object (id).
struct ObjcObject;
/// A class (Class).
struct ObjcClass;
/// A protocol (Protocol *).
struct ObjcProtocol;
/// A selector (SEL): the same name always gives the same selector.
struct ObjcSelector;
using Selector = const ObjcSelector*;

/// objc_retain: one more strong reference, owned by the caller.
ObjcObject* objc_retain(ObjcObject* object);
/// objc_release: when the last strong reference goes, the object is sent `dealloc`.
void objc_release(ObjcObject* object);
/// A strong reference.
using StrongId = Owned<ObjcObject, objc_release>;

/// sel_registerName.
Selector sel_register_name(std::string_view name);

/// objc_getClass: the class of that name, or null.
ObjcClass* objc_get_class(std::string_view name);
/// objc_getProtocol: the protocol of that name, or null when the runtime knows none.
ObjcProtocol* objc_get_protocol(std::string_view name);

/// objc_allocateClassPair(superclass, name, 0): a new class to be filled and registered,
/// or null when a class of that name exists already. Classes live as long as the process;
/// so do the methods added to them.
ObjcClass* objc_allocate_class_pair(ObjcClass* superclass, std::string_view name);
/// class_addProtocol.
bool class_add_protocol(ObjcClass* cls, ObjcProtocol* protocol);

/// A method that takes no argument (such as `dealloc`) and one that takes one object. The
/// runtime calls them with the receiver, the selector and the argument as the method's own
/// C prototype says; further typed forms for framework objects are in appkit.h.
using MethodNoArgument = void (*)(ObjcObject* self, Selector command);
using MethodOneObject = void (*)(ObjcObject* self, Selector command, ObjcObject* argument);
/// class_addMethod with the type encodings "v@:" and "v@:@": false when the class has a
/// method of that selector already.
bool class_add_method(ObjcClass* cls, Selector selector, MethodNoArgument implementation);
bool class_add_method(ObjcClass* cls, Selector selector, MethodOneObject implementation);
/// objc_registerClassPair.
void objc_register_class_pair(ObjcClass* cls);

/// class_createInstance(cls, extra_bytes): a new instance (what `alloc` makes) that carries
/// `extra_bytes` of zeroed storage of its own beyond the class's variables.
StrongId class_create_instance(ObjcClass* cls, std::size_t extra_bytes);
/// object_getIndexedIvars: the instance's extra storage.
void* object_get_indexed_ivars(ObjcObject* object);

/// [super init] with the given superclass (objc_msgSendSuper): the initialised object, or
/// null. The caller's reference from `class_create_instance` carries over to the result.
ObjcObject* objc_msg_send_super_init(ObjcObject* self, ObjcClass* superclass);
/// [super dealloc]: frees the object. Only from a `dealloc` method.
void objc_msg_send_super_dealloc(ObjcObject* self, ObjcClass* superclass);

/// objc_initWeak: `*location` refers weakly to `value` (or to nothing for null).
void objc_init_weak(ObjcObject** location, ObjcObject* value);
/// objc_loadWeakRetained: a strong reference to the object, or null once it has begun to
/// go away.
StrongId objc_load_weak_retained(ObjcObject** location);
/// objc_destroyWeak.
void objc_destroy_weak(ObjcObject** location);

}  // namespace gorvath_kelvo::platform
