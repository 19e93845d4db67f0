#pragma once

// CoreFoundation: the types, functions and constants the Apple backend uses, with their
// documented C prototypes. Ownership follows CoreFoundation's rules: a function whose name
// has Create or Copy gives the caller a reference to release with CFRelease; any other
// gives an object the caller does not own.

#include "platform/apple/declarations/mode.h"

#if GK_MACOS_HEADERS != GK_MACOS_FROM_OWN
#include <CoreFoundation/CoreFoundation.h>
#else
#include <stddef.h>
#include <stdint.h>

extern "C" {

typedef unsigned char Boolean;
typedef unsigned char UInt8;
typedef unsigned int UInt32;
typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;

/// Any CoreFoundation object.
typedef const void* CFTypeRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef const struct __CFData* CFDataRef;
/// A string, number, boolean, date, data, array or dictionary.
typedef CFTypeRef CFPropertyListRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef struct __CFMachPort* CFMachPortRef;
/// A run of items: its first index and its length.
typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

/// CFRetain: one more reference to the object, owned by the caller; gives the object.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFTypeRef CFRetain(CFTypeRef cf);
/// CFRelease: gives back one reference; the object goes away with its last one.
/// Apple gives no version for it: it is in every macOS the program runs on.
void CFRelease(CFTypeRef cf);
/// CFGetTypeID: the object's type.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFTypeID CFGetTypeID(CFTypeRef cf);
/// CFCopyTypeIDDescription: the type's name (for example "CFArray"), owned by the caller.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFStringRef CFCopyTypeIDDescription(CFTypeID type_id) GK_CF_RETURNS_RETAINED;

/// The default allocator; null means the same.
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFAllocatorRef kCFAllocatorDefault;

typedef UInt32 CFStringEncoding;
enum CFStringBuiltInEncodings : CFStringEncoding {
  kCFStringEncodingUTF8 = 0x08000100,
};

/// CFStringGetTypeID.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFTypeID CFStringGetTypeID(void);
/// CFStringGetLength: the number of UTF-16 code units.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFIndex CFStringGetLength(CFStringRef theString);
/// CFStringGetMaximumSizeForEncoding: the most bytes `length` code units can take in the
/// encoding (without the terminating NUL), or kCFNotFound when that would overflow.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
/// CFStringGetBytes: converts the code units of `range` into the buffer (up to maxBufLen
/// bytes, no NUL added; a character that cannot be converted is `lossByte`, or ends the
/// conversion when that is 0); gives how many code units it converted, and the bytes it
/// wrote in *usedBufLen. Unlike CFStringGetCString, it keeps a U+0000 in the text.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
/// CFStringCreateWithBytes: a string of the bytes in the encoding (owned by the caller), or
/// null when they are not valid in it.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) GK_CF_RETURNS_RETAINED;

/// CFArrayGetTypeID.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFTypeID CFArrayGetTypeID(void);
/// CFArrayGetCount.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFIndex CFArrayGetCount(CFArrayRef theArray);
/// CFArrayGetValueAtIndex: the element, not retained (valid while the array is).
/// Apple gives no version for it: it is in every macOS the program runs on.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) GK_CF_RETURNS_NOT_RETAINED;

/// CFDataCreate: an immutable data object holding a copy of the bytes (owned by the
/// caller), or null. Toll-free bridged with NSData.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length) GK_CF_RETURNS_RETAINED;

typedef const void* (*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void* value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void* value1, const void* value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void* value);

typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

/// Keys and values that are CoreFoundation objects: retained by the dictionary, compared
/// with CFEqual.
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

/// CFDictionaryCreate: an immutable dictionary of `numValues` pairs, owned by the caller.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) GK_CF_RETURNS_RETAINED;

/// The boolean objects.
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFBooleanRef kCFBooleanTrue;
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFBooleanRef kCFBooleanFalse;

/// A UUID's 16 bytes, byte0 first.
typedef struct {
  UInt8 byte0;
  UInt8 byte1;
  UInt8 byte2;
  UInt8 byte3;
  UInt8 byte4;
  UInt8 byte5;
  UInt8 byte6;
  UInt8 byte7;
  UInt8 byte8;
  UInt8 byte9;
  UInt8 byte10;
  UInt8 byte11;
  UInt8 byte12;
  UInt8 byte13;
  UInt8 byte14;
  UInt8 byte15;
} CFUUIDBytes;

/// CFUUIDGetUUIDBytes.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

/// CFPreferencesCopyAppValue: the current user's value of the key in the application's
/// preferences (owned by the caller), or null when there is none.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) GK_CF_RETURNS_RETAINED;

typedef CFStringRef CFRunLoopMode;

/// The default mode, and the set of modes marked common (the default mode among them).
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFRunLoopMode kCFRunLoopDefaultMode;
/// Apple gives no version for it: it is in every macOS the program runs on.
extern const CFRunLoopMode kCFRunLoopCommonModes;

/// CFRunLoopGetCurrent: the calling thread's run loop, made on first use; not retained.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFRunLoopRef CFRunLoopGetCurrent(void) GK_CF_RETURNS_NOT_RETAINED;
/// CFRunLoopGetMain: the main thread's run loop; not retained.
GK_MACOS_AVAILABLE(10.1) CFRunLoopRef CFRunLoopGetMain(void) GK_CF_RETURNS_NOT_RETAINED;
/// CFRunLoopRun: runs the calling thread's run loop in the default mode until it is
/// stopped or has no sources or timers left.
/// Apple gives no version for it: it is in every macOS the program runs on.
void CFRunLoopRun(void);
/// CFRunLoopStop: the innermost run of the loop returns.
/// Apple gives no version for it: it is in every macOS the program runs on.
void CFRunLoopStop(CFRunLoopRef rl);
/// CFRunLoopAddSource: the loop retains the source and serves it in the mode.
/// Apple gives no version for it: it is in every macOS the program runs on.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
/// CFRunLoopRemoveSource.
/// Apple gives no version for it: it is in every macOS the program runs on.
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);

/// CFMachPortCreateRunLoopSource: a source for the port, owned by the caller, or null.
/// Apple gives no version for it: it is in every macOS the program runs on.
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port,
                                                 CFIndex order) GK_CF_RETURNS_RETAINED;
/// CFMachPortInvalidate: the port stops receiving; its run-loop sources are invalidated too.
/// Apple gives no version for it: it is in every macOS the program runs on.
void CFMachPortInvalidate(CFMachPortRef port);

}  // extern "C"
#endif

#if GK_MACOS_HEADERS != GK_MACOS_FROM_SDK
// CFFileDescriptor is part of CoreFoundation on macOS but of no open-source release of it.
extern "C" {

/// https://developer.apple.com/documentation/corefoundation/cffiledescriptor
typedef struct __CFFileDescriptor* CFFileDescriptorRef;
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptornativedescriptor
typedef int CFFileDescriptorNativeDescriptor;

/// The callout: the descriptor object, the callback types that fired, the context's info.
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptorcallback
typedef void (*CFFileDescriptorCallBack)(CFFileDescriptorRef f, CFOptionFlags callBackTypes, void* info);

/// The context handed to CFFileDescriptorCreate; the object copies it. With null retain and
/// release, `info` is not owned by the object.
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptorcontext
typedef struct {
  CFIndex version;
  void* info;
  void* (*retain)(void* info);
  void (*release)(void* info);
  CFStringRef (*copyDescription)(void* info);
} CFFileDescriptorContext;

/// https://developer.apple.com/documentation/corefoundation/kcffiledescriptorreadcallback
/// https://developer.apple.com/documentation/corefoundation/kcffiledescriptorwritecallback
enum : CFOptionFlags {
  kCFFileDescriptorReadCallBack = 1UL << 0,
  kCFFileDescriptorWriteCallBack = 1UL << 1,
};

/// CFFileDescriptorCreate: an object watching the descriptor (owned by the caller), or null.
/// With closeOnInvalidate the object closes the descriptor when it is invalidated.
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptorcreate(_:_:_:_:_:)
GK_MACOS_AVAILABLE(10.5)
CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef allocator, CFFileDescriptorNativeDescriptor fd,
                                           Boolean closeOnInvalidate, CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext* context) GK_CF_RETURNS_RETAINED;
/// CFFileDescriptorEnableCallBacks: the callout runs once for each enabled type that fires;
/// after that the type must be enabled again.
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptorenablecallbacks(_:_:)
GK_MACOS_AVAILABLE(10.5) void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes);
/// CFFileDescriptorInvalidate: no more callouts.
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptorinvalidate(_:)
GK_MACOS_AVAILABLE(10.5) void CFFileDescriptorInvalidate(CFFileDescriptorRef f);
/// CFFileDescriptorCreateRunLoopSource: a source for the object, owned by the caller, or null.
/// https://developer.apple.com/documentation/corefoundation/cffiledescriptorcreaterunloopsource(_:_:_:)
GK_MACOS_AVAILABLE(10.5)
CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef allocator, CFFileDescriptorRef f,
                                                       CFIndex order) GK_CF_RETURNS_RETAINED;

}  // extern "C"
#endif
