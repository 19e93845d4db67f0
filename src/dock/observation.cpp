#include "dock/observation.h"

#include <optional>
#include <string>

#include "dock/process.h"
#include "platform/accessibility.h"
#include "platform/core_foundation.h"
#include "platform/posix.h"
#include "text/render.h"

namespace gorvath_kelvo::dock {

namespace {

using platform::CFRef;

// Asks the Dock's elements, within the look's bound when there is one: each message gets
// the bound's time as its messaging timeout, and the stop flag is looked at before each.
class Asker {
 public:
  explicit Asker(std::optional<Bound> bound) : bound_(bound) {}

  // Asks `element` for `attribute`.
  platform::AXError ask(const platform::CFObject* element, std::string_view attribute, CFRef& value) const {
    if (!bound_) return platform::ax_ui_element_copy_attribute_value(element, attribute, value);
    if (bound_->stop != nullptr && bound_->stop->load()) {
      ended_ = kLookStopped;
      return kCannotComplete;
    }
    const std::chrono::duration<float> limit = bound_->per_message;
    platform::ax_ui_element_set_messaging_timeout(element, limit.count());
    const auto asked = platform::monotonic_now();
    const platform::AXError error = platform::ax_ui_element_copy_attribute_value(element, attribute, value);
    // The timeout is a float of seconds: a message that failed within a millisecond of it
    // waited it out.
    if (error != 0 && platform::monotonic_now() - asked >= bound_->per_message - std::chrono::milliseconds(1)) {
      ended_ = kDockSilent;
    }
    return error;
  }

  // Why the look is over before its answers were in: the Dock's silence or the caller's
  // stop; empty while it goes on.
  std::string_view ended() const { return ended_; }

 private:
  static constexpr platform::AXError kCannotComplete = -25204;
  std::optional<Bound> bound_;
  mutable std::string_view ended_;
};

// The role text of a child, or none when it cannot be read as a string.
std::optional<std::string> role_of(const platform::CFObject* child, const Asker& asker) {
  CFRef role;
  if (asker.ask(child, "AXRole", role) != 0) return std::nullopt;
  if (platform::cf_get_type_id(role.get()) != platform::cf_string_type_id()) return std::nullopt;
  return platform::cf_string_utf8(role.get());
}

// The child's frame when it is readable and has a positive width and height.
std::optional<platform::Rect> usable_frame(const platform::CFObject* child, const Asker& asker) {
  CFRef frame;
  if (asker.ask(child, "AXFrame", frame) != 0) return std::nullopt;
  if (platform::cf_get_type_id(frame.get()) != platform::ax_value_type_id()) return std::nullopt;
  auto rect = platform::ax_value_get_rect(frame.get());
  if (!rect || !(rect->width > 0) || !(rect->height > 0)) return std::nullopt;
  return rect;
}

// The name of an AXError constant as the accessibility headers spell it.
std::string_view ax_error_name(std::int32_t error) {
  switch (error) {
    case 0: return "kAXErrorSuccess";
    case -25200: return "kAXErrorFailure";
    case -25201: return "kAXErrorIllegalArgument";
    case -25202: return "kAXErrorInvalidUIElement";
    case -25203: return "kAXErrorInvalidUIElementObserver";
    case -25204: return "kAXErrorCannotComplete";
    case -25205: return "kAXErrorAttributeUnsupported";
    case -25206: return "kAXErrorActionUnsupported";
    case -25207: return "kAXErrorNotificationUnsupported";
    case -25208: return "kAXErrorNotImplemented";
    case -25209: return "kAXErrorNotificationAlreadyRegistered";
    case -25210: return "kAXErrorNotificationNotRegistered";
    case -25211: return "kAXErrorAPIDisabled";
    case -25212: return "kAXErrorNoValue";
    case -25213: return "kAXErrorParameterizedAttributeUnsupported";
    case -25214: return "kAXErrorNotEnoughPrecision";
    default: return "unknown error";
  }
}

}  // namespace

Result<layout::DisplayId> observed_display(std::span<const layout::Screen> screens, std::optional<Bound> bound) {
  const Asker asker(bound);
  if (!platform::ax_is_process_trusted()) return fail(kPermissionRequired);
  const auto dock = dock_process();
  if (!dock) return fail(kElementNotFound);
  CFRef application =
      platform::ax_ui_element_create_application(platform::running_application_process_identifier(dock->get()));

  CFRef children;
  if (auto error = asker.ask(application.get(), "AXChildren", children); error != 0) {
    if (!asker.ended().empty()) return fail(asker.ended());
    return fail(text::fill(kAccessibilityError, {ax_error_name(error)}));
  }
  if (auto type = platform::cf_get_type_id(children.get()); type != platform::cf_array_type_id()) {
    return fail(text::fill(kUnexpectedType, {platform::cf_copy_type_id_description(platform::cf_array_type_id()),
                                             platform::cf_copy_type_id_description(type)}));
  }
  const long count = platform::cf_array_get_count(children.get());
  if (count == 0) return fail(kListFrameUnavailable);

  std::optional<layout::DisplayId> found;
  for (long i = 0; i < count; ++i) {
    const platform::CFObject* child = platform::cf_array_get_value_at_index(children.get(), i);
    // A child that cannot be read is passed over, unless the look is over.
    const auto role = role_of(child, asker);
    if (!asker.ended().empty()) return fail(asker.ended());
    if (role != "AXList") continue;
    auto frame = usable_frame(child, asker);
    if (!asker.ended().empty()) return fail(asker.ended());
    if (!frame) continue;
    if (screens.empty()) return fail(kListOutside);
    const layout::Point centre{frame->x + frame->width * 0.5, frame->y + frame->height * 0.5};
    const layout::Screen* screen = layout::screen_at(screens, centre);
    if (screen == nullptr) return fail(kListOutside);
    if (found) return fail(kAmbiguousLists);
    found = screen->id;
  }
  if (!found) return fail(kListFrameUnavailable);
  return *found;
}

}  // namespace gorvath_kelvo::dock
