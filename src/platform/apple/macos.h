#pragma once

// Every macOS function, type and constant the Apple backend uses. On a Mac the SDK's C
// headers declare what they can and the rest is ours; elsewhere all of it is ours, written
// from Apple's documentation (see declarations/mode.h for how the mode is chosen).

#include "platform/apple/declarations/appkit_constants.h"
#include "platform/apple/declarations/application_services.h"
#include "platform/apple/declarations/core_foundation.h"
#include "platform/apple/declarations/core_graphics.h"
#include "platform/apple/declarations/darwin.h"
#include "platform/apple/declarations/dispatch.h"
#include "platform/apple/declarations/dyld.h"
#include "platform/apple/declarations/foundation_constants.h"
#include "platform/apple/declarations/mach.h"
#include "platform/apple/declarations/mode.h"
#include "platform/apple/declarations/objc.h"
#include "platform/apple/declarations/service_management.h"
