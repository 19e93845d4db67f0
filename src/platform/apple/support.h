#pragma once

// What the Apple backend's files share: the platform headers' opaque objects seen as the
// frameworks' own pointers, text between UTF-8 and CFString/NSString, and the methods of
// runtime classes.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/appkit.h"
#include "platform/apple/macos.h"
#include "platform/run_loop.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::platform::apple {

/// The same object under another pointer type: a platform handle as the framework's pointer
/// (CGEventRef, CFTypeRef, id, SEL...) or the other way. Each opaque object type of the
/// platform headers stands for exactly one framework type, so nothing is converted.
template <class To, class From>
To as(From* pointer) {
  return reinterpret_cast<To>(const_cast<std::remove_const_t<From>*>(pointer));
}

/// A CFString, which is also an NSString (toll-free bridged), held for the life of this
/// object and released with it.
class String {
 public:
  /// CFStringCreateWithBytes of UTF-8 text, which needs no terminating NUL: null when the
  /// bytes are not UTF-8.
  explicit String(std::string_view text);
  /// One more reference to a string that exists already (CFRetain), such as an exported
  /// constant.
  explicit String(CFStringRef string);
  ~String();
  String(const String&) = delete;
  String& operator=(const String&) = delete;

  CFStringRef cf() const { return string_; }
  id ns() const { return as<id>(string_); }

 private:
  CFStringRef string_;
};

/// The text of a CFString or NSString as UTF-8, a U+0000 in it included: CFStringGetBytes
/// with kCFStringEncodingUTF8 into a buffer of CFStringGetMaximumSizeForEncoding; none for
/// null or when the text cannot be converted.
std::optional<std::string> utf8(CFStringRef string);

/// The constant that names `mode` among a framework's two: its default mode's or its common
/// modes'.
template <class Mode>
Mode run_loop_mode(RunLoopMode mode, Mode default_mode, Mode common_modes) {
  return mode == RunLoopMode::Common ? common_modes : default_mode;
}

/// A method of one object argument, in any of the typed forms of the platform headers.
using OneObjectMethod = std::variant<MethodOneObject, MenuDelegateMethod, MenuActionMethod>;

/// class_addMethod of the backend's trampoline for the method's shape ("v@:" or "v@:@"),
/// which calls `implementation` whenever the runtime sends `selector` to an instance of
/// `cls` or of a subclass that does not override it. False when the class has a method of
/// that selector already.
bool add_method(ObjcClass* cls, Selector selector, MethodNoArgument implementation);
bool add_method(ObjcClass* cls, Selector selector, OneObjectMethod implementation);

}  // namespace gorvath_kelvo::platform::apple
