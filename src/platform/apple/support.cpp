#include "platform/apple/support.h"

#include <cstddef>
#include <string>
#include <vector>

namespace gorvath_kelvo::platform::apple {

String::String(std::string_view text)
    : string_(CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                                      static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false)) {}

String::String(CFStringRef string) : string_(static_cast<CFStringRef>(CFRetain(string))) {}

String::~String() {
  if (string_ != nullptr) CFRelease(string_);
}

std::optional<std::string> utf8(CFStringRef string) {
  if (string == nullptr) return std::nullopt;
  const CFIndex length = CFStringGetLength(string);
  const CFIndex most = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8);
  if (most < 0) return std::nullopt;
  // CFStringGetBytes, not CFStringGetCString: a U+0000 inside the text is kept, not taken
  // for its end.
  std::string text(static_cast<std::size_t>(most), '\0');
  CFIndex used = 0;
  const CFIndex converted = CFStringGetBytes(string, CFRange{0, length}, kCFStringEncodingUTF8, 0, false,
                                             reinterpret_cast<UInt8*>(text.data()), most, &used);
  if (converted != length) return std::nullopt;
  text.resize(static_cast<std::size_t>(used));
  return text;
}

}  // namespace gorvath_kelvo::platform::apple
