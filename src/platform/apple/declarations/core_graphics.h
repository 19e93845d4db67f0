#pragma once

// CoreGraphics (Quartz Display Services and Quartz Event Services), written from Apple's
// documentation: no open-source release declares it. Objects made by a Create or Copy
// function belong to the caller (CFRelease, or CGDisplayModeRelease for display modes).

#include "platform/apple/declarations/core_foundation.h"
#include "platform/apple/declarations/mach.h"
#include "platform/apple/declarations/mode.h"

#if GK_MACOS_HEADERS == GK_MACOS_FROM_SDK
#include <CoreGraphics/CoreGraphics.h>
#else
#include <stddef.h>
#include <stdint.h>

extern "C" {

/// double on every 64-bit Mac.
/// https://developer.apple.com/documentation/corefoundation/cgfloat
typedef double CGFloat;

/// https://developer.apple.com/documentation/corefoundation/cgpoint
struct CGPoint {
  CGFloat x;
  CGFloat y;
};
typedef struct CGPoint CGPoint;

/// https://developer.apple.com/documentation/corefoundation/cgsize
struct CGSize {
  CGFloat width;
  CGFloat height;
};
typedef struct CGSize CGSize;

/// https://developer.apple.com/documentation/corefoundation/cgrect
struct CGRect {
  CGPoint origin;
  CGSize size;
};
typedef struct CGRect CGRect;

/// https://developer.apple.com/documentation/coregraphics/cgerror
enum CGError : int32_t {
  kCGErrorSuccess = 0,
};
typedef enum CGError CGError;

/// https://developer.apple.com/documentation/coregraphics/cgdirectdisplayid
typedef uint32_t CGDirectDisplayID;
/// https://developer.apple.com/documentation/coregraphics/cgdisplaymode
typedef struct CGDisplayMode* CGDisplayModeRef;

/// CGGetActiveDisplayList: with a null list, stores the number of active displays in
/// *displayCount; otherwise stores up to maxDisplays ids, the main display first, and
/// their number.
/// https://developer.apple.com/documentation/coregraphics/cggetactivedisplaylist(_:_:_:)
GK_MACOS_AVAILABLE(10.0)
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID* activeDisplays, uint32_t* displayCount);
/// CGDisplayBounds: the display's rectangle in the global display space (origin at the main
/// display's upper-left corner, y downward); an empty rectangle for an unknown display.
/// https://developer.apple.com/documentation/coregraphics/cgdisplaybounds(_:)
GK_MACOS_AVAILABLE(10.0) CGRect CGDisplayBounds(CGDirectDisplayID display);
/// CGDisplayCopyDisplayMode: the display's current mode, owned by the caller, or null.
/// https://developer.apple.com/documentation/coregraphics/cgdisplaycopydisplaymode(_:)
GK_MACOS_AVAILABLE(10.6) CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display) GK_CF_RETURNS_RETAINED;
/// CGDisplayModeRelease: gives back the mode (null is allowed).
/// https://developer.apple.com/documentation/coregraphics/cgdisplaymoderelease
GK_MACOS_AVAILABLE(10.6) void CGDisplayModeRelease(CGDisplayModeRef mode);
/// CGDisplayModeGetWidth: the mode's width in points.
/// https://developer.apple.com/documentation/coregraphics/cgdisplaymode/width
GK_MACOS_AVAILABLE(10.6) size_t CGDisplayModeGetWidth(CGDisplayModeRef mode);
/// CGDisplayModeGetPixelWidth: the mode's width in pixels (macOS 10.8).
/// https://developer.apple.com/documentation/coregraphics/cgdisplaymode/pixelwidth
GK_MACOS_AVAILABLE(10.8) size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode);
/// CGMainDisplayID: the display with the menu bar, whose upper-left corner is the origin of
/// the global display space.
/// https://developer.apple.com/documentation/coregraphics/cgmaindisplayid()
GK_MACOS_AVAILABLE(10.2) CGDirectDisplayID CGMainDisplayID(void);
/// CGDisplayIsBuiltin: nonzero for a built-in panel (none while a portable's lid is closed).
/// https://developer.apple.com/documentation/coregraphics/cgdisplayisbuiltin(_:)
GK_MACOS_AVAILABLE(10.2) boolean_t CGDisplayIsBuiltin(CGDirectDisplayID display);
/// CGDisplayIsInMirrorSet: nonzero when the display mirrors or is mirrored.
/// https://developer.apple.com/documentation/coregraphics/cgdisplayisinmirrorset(_:)
GK_MACOS_AVAILABLE(10.2) boolean_t CGDisplayIsInMirrorSet(CGDirectDisplayID display);

/// https://developer.apple.com/documentation/coregraphics/cgevent
typedef struct __CGEvent* CGEventRef;
/// https://developer.apple.com/documentation/coregraphics/cgeventsource
typedef struct __CGEventSource* CGEventSourceRef;
/// https://developer.apple.com/documentation/coregraphics/cgeventtapproxy
typedef struct __CGEventTapProxy* CGEventTapProxy;

/// https://developer.apple.com/documentation/coregraphics/cgeventtype
enum CGEventType : uint32_t {
  kCGEventNull = 0,
  kCGEventLeftMouseDown = 1,
  kCGEventLeftMouseUp = 2,
  kCGEventMouseMoved = 5,
  kCGEventLeftMouseDragged = 6,
  kCGEventTapDisabledByTimeout = 0xFFFFFFFE,
  kCGEventTapDisabledByUserInput = 0xFFFFFFFF,
};
typedef enum CGEventType CGEventType;

/// https://developer.apple.com/documentation/coregraphics/cgmousebutton
enum CGMouseButton : uint32_t {
  kCGMouseButtonLeft = 0,
  kCGMouseButtonRight = 1,
  kCGMouseButtonCenter = 2,
};
typedef enum CGMouseButton CGMouseButton;

/// https://developer.apple.com/documentation/coregraphics/cgeventfield
enum CGEventField : uint32_t {
  kCGMouseEventDeltaX = 4,
  kCGMouseEventDeltaY = 5,
};
typedef enum CGEventField CGEventField;

/// https://developer.apple.com/documentation/coregraphics/cgeventsourcestateid
enum CGEventSourceStateID : int32_t {
  kCGEventSourceStatePrivate = -1,
  kCGEventSourceStateCombinedSessionState = 0,
  kCGEventSourceStateHIDSystemState = 1,
};
typedef enum CGEventSourceStateID CGEventSourceStateID;

/// https://developer.apple.com/documentation/coregraphics/cgeventtaplocation
enum CGEventTapLocation : uint32_t {
  kCGHIDEventTap = 0,
  kCGSessionEventTap = 1,
  kCGAnnotatedSessionEventTap = 2,
};
typedef enum CGEventTapLocation CGEventTapLocation;

/// https://developer.apple.com/documentation/coregraphics/cgeventtapplacement
enum CGEventTapPlacement : uint32_t {
  kCGHeadInsertEventTap = 0,
  kCGTailAppendEventTap = 1,
};
typedef enum CGEventTapPlacement CGEventTapPlacement;

/// https://developer.apple.com/documentation/coregraphics/cgeventtapoptions
enum CGEventTapOptions : uint32_t {
  kCGEventTapOptionDefault = 0,
  kCGEventTapOptionListenOnly = 1,
};
typedef enum CGEventTapOptions CGEventTapOptions;

/// Bit (1 << type) for each event type a tap receives.
/// https://developer.apple.com/documentation/coregraphics/cgeventmask
typedef uint64_t CGEventMask;

/// An event tap's callback: gives the event to pass on (the one given, possibly changed, or
/// a new one) or null to delete it. The event given belongs to the caller.
/// https://developer.apple.com/documentation/coregraphics/cgeventtapcallback
typedef CGEventRef (*CGEventTapCallBack)(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* userInfo);

/// CGEventSourceCreate: a source in that state, owned by the caller, or null.
/// https://developer.apple.com/documentation/coregraphics/cgeventsource/init(stateid:)
GK_MACOS_AVAILABLE(10.4) CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID) GK_CF_RETURNS_RETAINED;
/// CGEventCreate: an empty event whose location is the pointer's, owned by the caller, or null.
/// https://developer.apple.com/documentation/coregraphics/cgevent/init(source:)
GK_MACOS_AVAILABLE(10.4) CGEventRef CGEventCreate(CGEventSourceRef source) GK_CF_RETURNS_RETAINED;
/// CGEventGetLocation: in the global display space.
/// https://developer.apple.com/documentation/coregraphics/cgevent/location
GK_MACOS_AVAILABLE(10.4) CGPoint CGEventGetLocation(CGEventRef event);
/// CGEventSetLocation.
/// https://developer.apple.com/documentation/coregraphics/cgevent/location
GK_MACOS_AVAILABLE(10.4) void CGEventSetLocation(CGEventRef event, CGPoint location);
/// CGEventCreateMouseEvent: a mouse event of that type at the position, owned by the caller,
/// or null.
/// https://developer.apple.com/documentation/coregraphics/cgevent/init(mouseeventsource:mousetype:mousecursorposition:mousebutton:)
GK_MACOS_AVAILABLE(10.4)
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType, CGPoint mouseCursorPosition,
                                   CGMouseButton mouseButton) GK_CF_RETURNS_RETAINED;
/// CGEventSetIntegerValueField.
/// https://developer.apple.com/documentation/coregraphics/cgevent/setintegervaluefield(_:value:)
GK_MACOS_AVAILABLE(10.4) void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value);
/// CGEventPost: the event enters the event stream at the tap location.
/// https://developer.apple.com/documentation/coregraphics/cgevent/post(tap:)
GK_MACOS_AVAILABLE(10.4) void CGEventPost(CGEventTapLocation tap, CGEventRef event);
/// CGWarpMouseCursorPosition: moves the pointer without making an event.
/// https://developer.apple.com/documentation/coregraphics/cgwarpmousecursorposition(_:)
GK_MACOS_AVAILABLE(10.0) CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition);
/// CGAssociateMouseAndMouseCursorPosition: with true, the mouse moves the cursor again; also
/// ends the short pause of local mouse input that follows a warp.
/// https://developer.apple.com/documentation/coregraphics/cgassociatemouseandmousecursorposition(_:)
GK_MACOS_AVAILABLE(10.0) CGError CGAssociateMouseAndMouseCursorPosition(boolean_t connected);

/// CGPreflightPostEventAccess: whether the process may post events with CGEventPost.
/// https://developer.apple.com/documentation/coregraphics/cgpreflightposteventaccess()
GK_MACOS_AVAILABLE(10.15) bool CGPreflightPostEventAccess(void);
/// CGRequestPostEventAccess: the same, and when it may not, the system asks the user.
/// https://developer.apple.com/documentation/coregraphics/cgrequestposteventaccess()
GK_MACOS_AVAILABLE(10.15) bool CGRequestPostEventAccess(void);

/// CGEventTapCreate: a tap (a Mach port) owned by the caller, or null (an HID tap needs
/// root; a tap that filters events needs the Accessibility permission, where a listen-only
/// tap of pointer events needs none).
/// https://developer.apple.com/documentation/coregraphics/cgevent/tapcreate(tap:place:options:eventsofinterest:callback:userinfo:)
GK_MACOS_AVAILABLE(10.4)
CFMachPortRef CGEventTapCreate(CGEventTapLocation tap, CGEventTapPlacement place, CGEventTapOptions options,
                               CGEventMask eventsOfInterest, CGEventTapCallBack callback,
                               void* userInfo) GK_CF_RETURNS_RETAINED;
/// CGEventTapEnable: also re-enables a tap the system disabled.
/// https://developer.apple.com/documentation/coregraphics/cgevent/tapenable(tap:enable:)
GK_MACOS_AVAILABLE(10.4) void CGEventTapEnable(CFMachPortRef tap, bool enable);

}  // extern "C"
#endif
