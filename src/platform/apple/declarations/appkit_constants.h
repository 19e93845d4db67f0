#pragma once

// AppKit: the constants the backend reads and the types of the values it passes. AppKit is
// Objective-C only, so these are ours in every mode.

#include "platform/apple/declarations/core_graphics.h"
#include "platform/apple/declarations/foundation_constants.h"
#include "platform/apple/declarations/objc.h"

extern "C" {

/// A font weight, from -1 (lightest) to 1 (heaviest); read the constants, the values are
/// AppKit's.
typedef CGFloat NSFontWeight;
extern const NSFontWeight NSFontWeightRegular;
extern const NSFontWeight NSFontWeightMedium;
extern const NSFontWeight NSFontWeightSemibold;
extern const NSFontWeight NSFontWeightBold;

/// Posted on the default center when displays are added, removed or rearranged, or their
/// resolution changes.
extern const NSNotificationName NSApplicationDidChangeScreenParametersNotification;
/// Posted on the workspace's own center before the computer sleeps and after it wakes.
extern const NSNotificationName NSWorkspaceWillSleepNotification;
extern const NSNotificationName NSWorkspaceDidWakeNotification;

/// A control's or menu item's state.
typedef NSInteger NSControlStateValue;
inline constexpr NSControlStateValue NSControlStateValueMixed = -1;
inline constexpr NSControlStateValue NSControlStateValueOff = 0;
inline constexpr NSControlStateValue NSControlStateValueOn = 1;

/// The status item length that makes the item as wide as its content.
inline constexpr CGFloat NSVariableStatusItemLength = -1;

}  // extern "C"
