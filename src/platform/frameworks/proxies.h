#pragma once

// The program's objects as the simulated desktop's frameworks see them: a menu's delegate,
// an item's target, the application's delegate. The simulation calls objects of its own
// runtime; for each object of the program handed to it, the double makes a stand-in there
// whose methods send the same message to the program's object. The stand-in does not retain
// it, as AppKit retains neither a delegate nor a target: once the program's object is
// deallocated, the next call is a message to a zombie and stops the run.

#include <initializer_list>

#include "platform/frameworks/objects.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::frameworks {

/// The simulation's stand-in for the program's `object` (null for null), answering each of
/// `selectors` that the object's class implements.
platform::ObjcObject* stand_in(id object, std::initializer_list<const char*> selectors);

/// The simulation's selector of the same name.
platform::Selector sim_selector(SEL selector);

/// What a stand-in's call hands the program's object: the double's object for the
/// simulation's menu or menu item (registered by appkit.cpp).
id double_object_of(const void* simulated);
void register_double_object(const void* simulated, id object);
void forget_double_object(const void* simulated);

}  // namespace gorvath_kelvo::frameworks
