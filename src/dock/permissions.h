#pragma once

// The system's permissions a move and a pin of the Dock need: Accessibility and the posting
// of events, and the way to ask the user for them.

namespace gorvath_kelvo::dock {

/// The trust test: whether the process is trusted for Accessibility. Never prompts.
bool is_trusted();

/// Whether the system lets the process post events (CGPreflightPostEventAccess). Granting
/// Accessibility normally grants it too, but a process can be trusted and still refused:
/// its posted events are then dropped. Never prompts.
bool may_post_events();

/// Asks the system to show its Accessibility prompt if the process is not yet trusted, and,
/// when it is trusted but may not post events, the prompt for that; does not wait for the
/// user.
void request_accessibility();

}  // namespace gorvath_kelvo::dock
