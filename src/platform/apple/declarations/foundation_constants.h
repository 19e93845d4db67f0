#pragma once

// Foundation: the scalar types its methods take and the run-loop mode constants. Foundation
// declares them in Objective-C headers only, so they are ours in every mode; the types are
// Foundation's 64-bit definitions.

#include "platform/apple/declarations/core_graphics.h"
#include "platform/apple/declarations/objc.h"

extern "C" {

typedef long NSInteger;
typedef unsigned long NSUInteger;
/// Seconds.
typedef double NSTimeInterval;
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

/// A range of indexes: the first one and how many.
typedef struct _NSRange {
  NSUInteger location;
  NSUInteger length;
} NSRange;

/// An NSString naming a run-loop mode.
typedef id NSRunLoopMode;
/// The default mode, and the common modes (the default mode among them); the same strings as
/// kCFRunLoopDefaultMode and kCFRunLoopCommonModes.
extern const NSRunLoopMode NSDefaultRunLoopMode;
extern const NSRunLoopMode NSRunLoopCommonModes;

/// An NSString naming a notification.
typedef id NSNotificationName;

}  // extern "C"
