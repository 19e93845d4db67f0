#pragma once

// ApplicationServices: Accessibility (HIServices) and ColorSync's display UUIDs, written
// from Apple's documentation. Accessibility objects are CoreFoundation objects (CFRelease).

#include "platform/apple/declarations/core_foundation.h"
#include "platform/apple/declarations/core_graphics.h"
#include "platform/apple/declarations/darwin.h"
#include "platform/apple/declarations/mode.h"

#if GK_MACOS_HEADERS == GK_MACOS_FROM_SDK
#include <ApplicationServices/ApplicationServices.h>
#else
#include <stdint.h>

extern "C" {

enum AXError : int32_t {
  kAXErrorSuccess = 0,
};
typedef enum AXError AXError;

typedef const struct __AXUIElement* AXUIElementRef;
typedef const struct __AXValue* AXValueRef;

enum AXValueType : UInt32 {
  kAXValueTypeCGRect = 3,
};
typedef enum AXValueType AXValueType;

/// AXIsProcessTrusted: whether the process may use Accessibility; never asks the user.
Boolean AXIsProcessTrusted(void);
/// AXIsProcessTrustedWithOptions (macOS 10.9): the same, and with the prompt option true,
/// shows the system's request to the user when untrusted, without waiting for an answer.
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);
/// The options key whose CFBoolean value asks for the prompt.
extern CFStringRef kAXTrustedCheckOptionPrompt;

/// AXUIElementCreateApplication: the application's top-level element, owned by the caller.
AXUIElementRef AXUIElementCreateApplication(pid_t pid);
/// AXUIElementCopyAttributeValue: kAXErrorSuccess and the value (owned by the caller) in
/// *value, or an error.
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value);
/// AXValueGetTypeID.
CFTypeID AXValueGetTypeID(void);
/// AXValueGetValue: copies the wrapped structure to valuePtr; false when the value holds
/// another type.
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr);

/// CGDisplayCreateUUIDFromDisplayID (declared by ColorSync, macOS 10.13): the display's
/// UUID, owned by the caller, or null.
CFUUIDRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID);

}  // extern "C"
#endif
