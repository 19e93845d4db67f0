// Where this Mac gives this process the hold's event tap, and whether it may post events: the
// two permissions a move and a pin need besides Accessibility, answered by the system itself.
// Each tap is made as the hold makes it (active, for pointer movements), then at once
// disabled, invalidated and released, before any run loop serves it: no event is changed.

#include <cstdint>

#include "lock/tap.h"
#include "macos/checks.h"
#include "platform/accessibility.h"
#include "platform/event.h"
#include "platform/posix.h"

namespace gorvath_kelvo::platform::macos_tests {

namespace {

EventObject* pass_on(EventTapProxyObject*, EventType, EventObject* event, void*) { return event; }

/// Whether the system gives the hold's tap (active, for the hold's events) at `location`; the
/// tap goes again at once.
bool tap_given(EventTapLocation location) {
  EventMask mask = 0;
  for (const EventType type : lock::kTappedTypes) mask |= EventMask{1} << static_cast<std::uint32_t>(type);
  EventTap tap =
      event_tap_create(location, EventTapPlacement::HeadInsert, EventTapOptions::Default, mask, pass_on, nullptr);
  if (!tap) return false;
  event_tap_enable(tap.get(), false);
  mach_port_invalidate(tap.get());
  return true;
}

}  // namespace

void event_permissions(Report& report) {
  const bool trusted = ax_is_process_trusted();
  const bool posting = preflight_post_event_access();
  report.row("trusted for Accessibility (AXIsProcessTrusted)", trusted ? "yes" : "no (a move and a pin are refused)",
             true);
  report.expect(posting || !trusted, "may post events (CGPreflightPostEventAccess), as a trusted process should",
                posting   ? "yes"
                : trusted ? "no, though trusted: a move is refused with a reason"
                          : "no");
  const bool hid = tap_given(EventTapLocation::HID);
  const bool session = tap_given(EventTapLocation::Session);
  // Apple's page gives the HID place to root only; which one this Mac gives is what a first
  // run should tell.
  report.row("an active pointer tap where HID events enter (kCGHIDEventTap), documented for root only",
             hid ? "given" : "refused", true);
  report.expect(session == trusted,
                "an active pointer tap where the session's events enter (kCGSessionEventTap), "
                "given to a trusted process",
                session ? "given" : "refused");
  // The first of the hold's places, in its order, that this Mac gives.
  const char* place = "none: a pin fails";
  for (const EventTapLocation location : lock::kTapLocations) {
    if (location == EventTapLocation::HID ? hid : session) {
      place = location == EventTapLocation::HID ? "where HID events enter" : "where the session's events enter";
      break;
    }
  }
  report.row("the place the hold's tap would take", place, true);
}

}  // namespace gorvath_kelvo::platform::macos_tests
