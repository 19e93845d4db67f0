// The reading of runtime encodings, proven at compile time: wherever this file compiles (the
// type check on Linux, the Darwin build, gk_macos_tests on a Mac), the cases below hold.

#include "platform/apple/objc_encoding.h"

namespace gorvath_kelvo::platform::apple {
namespace {

using Block = void (^)(id);

// One type's length at a position: plain, qualified, pointers, structures, objects with a
// class name, blocks, bit fields; and what is not a type.
static_assert(type_length("v24@0:8", 0) == 1);
static_assert(type_length("Vv16@0:8", 0) == 2);
static_assert(type_length("r*16@0:8", 0) == 2);
static_assert(type_length("^{CGPoint=dd}", 0) == 13);
static_assert(type_length("{CGRect={CGPoint=dd}{CGSize=dd}}16@0:8", 0) == 32);
static_assert(type_length("@\"NSString\"16", 0) == 11);
static_assert(type_length("@?28", 0) == 2);
static_assert(type_length("b13", 0) == 3);
static_assert(type_length("{CGRect={CGPoint=dd}", 0) == 0);
static_assert(type_length("^", 0) == 0);
static_assert(type_length("x", 0) == 0);
static_assert(type_length("", 0) == 0);

// A method's types, frame offsets and qualifiers apart.
static_assert(encoded_types("v24@0:8q16").count == 4);
static_assert(encoded_types("Vv16@0:8").types[0] == "v");
static_assert(encoded_types("@48@0:8{CGRect={CGPoint=dd}{CGSize=dd}}16").types[3] ==
              "{CGRect={CGPoint=dd}{CGSize=dd}}");
static_assert(encoded_types("v-8@0:8").count == 3);
static_assert(encoded_types("v24@0:8&16").count == -1);

// A prototype against the runtime's encoding: each type in its place, the receiver an object
// or a class, the selector a selector.
static_assert(encoding_agrees("v24@0:8q16", method_types<void(NSInteger)>));
static_assert(encoding_agrees("@16#0:8", method_types<id()>));
static_assert(encoding_agrees("Vv16@0:8", method_types<void()>));
static_assert(encoding_agrees("@24@0:8r*16", method_types<id(const char*)>));
static_assert(encoding_agrees("v40@0:8^@16{_NSRange=QQ}24", method_types<void(id*, NSRange)>));
static_assert(encoding_agrees("@48@0:8@16@24@32@?40", method_types<id(id, id, id, Block)>));
static_assert(!encoding_agrees("v20@0:8i16", method_types<void(NSInteger)>));         // int for NSInteger
static_assert(!encoding_agrees("@20@0:8f16", method_types<id(CGFloat)>));             // float for CGFloat
static_assert(!encoding_agrees("v32@0:8q16@24", method_types<void(id, NSInteger)>));  // swapped
static_assert(!encoding_agrees("v24@0:8q16", method_types<void()>));                  // one argument more
static_assert(!encoding_agrees("v24:0@8q16", method_types<void(NSInteger)>));         // not a method's
static_assert(!encoding_agrees("", method_types<void()>));

// What class_addMethod is given for an implementation, from its C type.
static_assert(std::string_view(implementation_encoding<void(id, SEL)>) == "v@:");
static_assert(std::string_view(implementation_encoding<void(id, SEL, id)>) == "v@:@");
#if GK_MACOS_X86_64
static_assert(std::string_view(implementation_encoding<BOOL(id, SEL, NSInteger, NSRect)>) ==
              "c@:q{CGRect={CGPoint=dd}{CGSize=dd}}");
#else
static_assert(std::string_view(implementation_encoding<BOOL(id, SEL, NSInteger, NSRect)>) ==
              "B@:q{CGRect={CGPoint=dd}{CGSize=dd}}");
#endif

// Two runtime encodings of one method, as a protocol and a class give them.
static_assert(encodings_agree("v24@0:8@16", "v@:@"));
static_assert(encodings_agree("Vv16@0:8", "v16@0:8"));
static_assert(!encodings_agree("v24@0:8@16", "v@:"));
static_assert(!encodings_agree("c24@0:8@16", "v24@0:8@16"));

}  // namespace
}  // namespace gorvath_kelvo::platform::apple
