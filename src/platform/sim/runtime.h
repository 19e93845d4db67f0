#pragma once

// The simulated Objective-C runtime's own calls, for the simulation's files: lookups the
// simulated frameworks make and the program does not, and adding a method of any form.

#include <string_view>
#include <variant>

#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::platform::sim {

/// A method in any of the forms of the platform headers (runtime.h's and appkit.h's).
using Method = std::variant<MethodNoArgument, MethodOneObject, MenuDelegateMethod, MenuActionMethod>;

/// class_addMethod: false when the class has a method of that selector already.
bool add_method(ObjcClass* cls, Selector selector, Method implementation);

/// sel_getName: the selector's name, valid for the life of the process.
std::string_view sel_get_name(Selector selector);

/// object_getClass.
ObjcClass* object_get_class(ObjcObject* object);

/// An object of class `class_name` is autoreleased on the calling thread, as the framework
/// call that gives it does on macOS. With no pool in place on the thread the runtime says so
/// on standard error, as the real runtime's "MISSING POOLS" diagnostic does, and counts it
/// (`missing_pools` in world.h): the object would leak.
void autoreleased(std::string_view class_name);

}  // namespace gorvath_kelvo::platform::sim
