#pragma once

// The simulated Objective-C runtime's extras for the sim backend: sending a message by
// selector, as AppKit does for menu actions and delegates.

#include "platform/runtime.h"

namespace gorvath_kelvo::platform::sim {

/// Whether the object's class (or a superclass) implements the selector.
bool responds_to(ObjcObject* object, Selector selector);

/// Sends a one-argument message; nothing happens when the object does not respond.
void send(ObjcObject* object, Selector selector, ObjcObject* argument);

/// A class of the simulated frameworks (e.g. "NSMenuItem"), made on first use as a
/// subclass of NSObject with `extra_bytes` of storage per instance.
ObjcClass* framework_class(std::string_view name, std::size_t extra_bytes);

/// The number of simulated Objective-C objects alive now (for leak checks in tests).
long live_objects();

}  // namespace gorvath_kelvo::platform::sim
