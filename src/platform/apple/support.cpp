#include "platform/apple/support.h"

#include <cstddef>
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
  const CFIndex most = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
  if (most < 0) return std::nullopt;
  std::vector<char> buffer(static_cast<std::size_t>(most) + 1);
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8)) {
    return std::nullopt;
  }
  return std::string(buffer.data());
}

}  // namespace gorvath_kelvo::platform::apple
