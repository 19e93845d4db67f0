/*
 * Wraps the system's trust and event-posting checks, and asks for the event-posting prompt only
 * once the process is already trusted.
 */
#include "dock/permissions.h"

#include "platform/accessibility.h"
#include "platform/event.h"

namespace gorvath_kelvo::dock {

bool is_trusted() { return platform::ax_is_process_trusted(); }

bool may_post_events() { return platform::preflight_post_event_access(); }

void request_accessibility() {
  const bool trusted = platform::ax_is_process_trusted_with_prompt_option(true);
  if (trusted && !may_post_events()) platform::request_post_event_access();
}

}  // namespace gorvath_kelvo::dock
