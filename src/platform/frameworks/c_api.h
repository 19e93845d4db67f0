#pragma once

// The C types of Apple's frameworks as the frameworks double reads Apple's pages, written
// apart from the Apple backend's own declarations: the two meet at the linker only, by
// name, as the backend and the real frameworks do, so that a type the backend misreads
// arrives here as the wrong bits instead of being made right by a shared header.

#include <cstddef>
#include <cstdint>

extern "C" {

// The Objective-C runtime (https://developer.apple.com/documentation/objectivec/objective-c_runtime).
typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
typedef void (*IMP)(void);
typedef signed char BOOL;  // x86-64: signed char; arm64: bool
struct objc_super {
  id receiver;
  Class super_class;
};

// CoreFoundation (https://developer.apple.com/documentation/corefoundation).
typedef unsigned char Boolean;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef std::uint32_t CFStringEncoding;
typedef const void* CFTypeRef;
typedef const void* CFAllocatorRef;
struct CFRange {
  CFIndex location;
  CFIndex length;
};
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
struct CFDictionaryKeyCallBacks {
  CFIndex version;
  const void* (*retain)(CFAllocatorRef, const void*);
  void (*release)(CFAllocatorRef, const void*);
  CFTypeRef (*copyDescription)(const void*);
  Boolean (*equal)(const void*, const void*);
  unsigned long (*hash)(const void*);
};
struct CFDictionaryValueCallBacks {
  CFIndex version;
  const void* (*retain)(CFAllocatorRef, const void*);
  void (*release)(CFAllocatorRef, const void*);
  CFTypeRef (*copyDescription)(const void*);
  Boolean (*equal)(const void*, const void*);
};
struct CFUUIDBytes {
  std::uint8_t bytes[16];
};
// Callbacks are called with the types Apple's headers give (the structures' tags and the
// enumerations' names included): under UndefinedBehaviorSanitizer a call through a pointer
// of another type stops the run, as a mismatch between the program's callback and the
// framework's prototype should.
typedef struct __CFFileDescriptor* CFFileDescriptorRef;
typedef void (*CFFileDescriptorCallBack)(CFFileDescriptorRef f, CFOptionFlags callBackTypes, void* info);
struct CFFileDescriptorContext {
  CFIndex version;
  void* info;
  void* (*retain)(void* info);
  void (*release)(void* info);
  CFTypeRef (*copyDescription)(void* info);
};

// CoreGraphics (https://developer.apple.com/documentation/coregraphics).
typedef double CGFloat;  // 64-bit macOS
struct CGPoint {
  CGFloat x;
  CGFloat y;
};
struct CGSize {
  CGFloat width;
  CGFloat height;
};
struct CGRect {
  CGPoint origin;
  CGSize size;
};
typedef std::uint32_t CGDirectDisplayID;
typedef std::int32_t CGError;
enum CGEventType : std::uint32_t {};
typedef std::uint64_t CGEventMask;
typedef struct __CGEventTapProxy* CGEventTapProxy;
typedef struct __CGEvent* CGEventRef;
typedef CGEventRef (*CGEventTapCallBack)(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* userInfo);

// Accessibility (https://developer.apple.com/documentation/applicationservices/axuielement_h).
typedef std::int32_t AXError;
typedef std::uint32_t AXValueType;
inline constexpr AXValueType kAXValueCGRectType = 3;

}  // extern "C"
