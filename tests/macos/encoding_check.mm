// The compile-time type encodings of objc_encoding.h beside clang's own @encode, for the
// architecture this is compiled for: every type that has an encoding there, and the pointers
// and blocks made of them. @encode cannot be read at compile time, so each pair is emitted as
// two constants, gk_clang_<name> and gk_ours_<name>, which scripts/check-macos.sh reads from
// the LLVM IR of both architectures (macos-declarations.py encodings): what the first run on
// a Mac compares with the running system's methods is then what a compiler would write.

#include "platform/apple/objc_bridge.h"
#include "platform/apple/objc_encoding.h"

namespace apple = gorvath_kelvo::platform::apple;

#define GK_ENCODINGS(name, type)                           \
  extern "C" const char gk_clang_##name[] = @encode(type); \
  extern "C" const auto gk_ours_##name = apple::Encoding<type>::text;

GK_ENCODINGS(void, void)
GK_ENCODINGS(bool, bool)
GK_ENCODINGS(char, char)
GK_ENCODINGS(signed_char, signed char)
GK_ENCODINGS(unsigned_char, unsigned char)
GK_ENCODINGS(short, short)
GK_ENCODINGS(unsigned_short, unsigned short)
GK_ENCODINGS(int, int)
GK_ENCODINGS(unsigned_int, unsigned int)
GK_ENCODINGS(long, long)
GK_ENCODINGS(unsigned_long, unsigned long)
GK_ENCODINGS(long_long, long long)
GK_ENCODINGS(unsigned_long_long, unsigned long long)
GK_ENCODINGS(float, float)
GK_ENCODINGS(double, double)
GK_ENCODINGS(id, id)
GK_ENCODINGS(Class, Class)
GK_ENCODINGS(SEL, SEL)
GK_ENCODINGS(char_pointer, char*)
GK_ENCODINGS(const_char_pointer, const char*)
GK_ENCODINGS(void_pointer, void*)
GK_ENCODINGS(const_void_pointer, const void*)
GK_ENCODINGS(id_pointer, id*)
GK_ENCODINGS(int_pointer, int*)
GK_ENCODINGS(CGPoint, CGPoint)
GK_ENCODINGS(CGSize, CGSize)
GK_ENCODINGS(CGRect, CGRect)
GK_ENCODINGS(NSRange, NSRange)
// The framework types the message table passes, through their typedefs.
GK_ENCODINGS(BOOL, BOOL)
GK_ENCODINGS(NSInteger, NSInteger)
GK_ENCODINGS(NSUInteger, NSUInteger)
GK_ENCODINGS(CGFloat, CGFloat)
GK_ENCODINGS(NSTimeInterval, NSTimeInterval)
GK_ENCODINGS(NSFontWeight, NSFontWeight)
GK_ENCODINGS(NSActivityOptions, NSActivityOptions)
GK_ENCODINGS(NSControlStateValue, NSControlStateValue)
GK_ENCODINGS(NSRunLoopMode, NSRunLoopMode)
GK_ENCODINGS(NSNotificationName, NSNotificationName)
GK_ENCODINGS(NSPoint, NSPoint)
GK_ENCODINGS(NSSize, NSSize)
GK_ENCODINGS(NSRect, NSRect)
GK_ENCODINGS(pid_t, pid_t)
GK_ENCODINGS(TimerBlock, apple::TimerBlock)
GK_ENCODINGS(NotificationBlock, apple::NotificationBlock)
