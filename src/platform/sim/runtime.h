#pragma once

// The simulated Objective-C runtime's own calls, for the simulation's files: lookups the
// simulated frameworks make and the program does not.

#include <string_view>

#include "platform/runtime.h"

namespace gorvath_kelvo::platform::sim {

/// sel_getName: the selector's name, valid for the life of the process.
std::string_view sel_get_name(Selector selector);

/// object_getClass.
ObjcClass* object_get_class(ObjcObject* object);

}  // namespace gorvath_kelvo::platform::sim
