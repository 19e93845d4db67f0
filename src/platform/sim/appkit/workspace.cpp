// The shared workspace and URLs.

#include <atomic>
#include <string>

#include "platform/appkit.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct WorkspaceObject {};

struct UrlObject {
  std::atomic<long> references{1};
  std::string text;
};

namespace {

// The characters a URL may hold (RFC 3986: unreserved, reserved and the percent sign).
bool url_character(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,;=%";
  return kOthers.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

WorkspaceObject* workspace_shared_workspace() {
  static WorkspaceObject workspace;
  return &workspace;
}

void url_release(UrlObject* url) {
  if (sim::drop_reference(url)) delete url;
}

Url url_with_string(std::string_view text) {
  sim::autoreleased("NSURL");
  if (text.empty()) return Url();
  for (unsigned char c : text) {
    if (!url_character(c)) return Url();
  }
  return Url(new UrlObject{{1}, std::string(text)});
}

bool workspace_open_url(WorkspaceObject*, UrlObject* url) {
  sim::log(sim::World::current(), "open_url", {{"url", url->text}});
  return true;
}

}  // namespace gorvath_kelvo::platform
