#include "menu/actions.h"

#include <string>
#include <utility>

#include "dock/observation.h"
#include "dock/permissions.h"
#include "dock/process.h"
#include "menu/snapshot.h"
#include "menu/texts.h"
#include "platform/appkit.h"
#include "platform/service_management.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

namespace {

// Whether the Dock is seen on display `id` now, each message of the look given the usual
// time.
bool dock_already_on(const Displays& displays, DisplayId id) {
  const auto observed = dock::observed_display(displays.screens, dock::Bound{});
  return observed && *observed == id;
}

// Pins to display `id` of `displays` once nothing stands in the way, as choosing a display
// and an awaited display's return both do after their own checks. `release_first` ends an
// earlier pin only once the new one is sure to be attempted.
void pin_to(MenuState& state, Displays displays, DisplayId id, bool release_first, const DockExit& on_dock_exit) {
  auto target = displays.target(id);
  if (!target) {
    state.message = target.error();
    return;
  }
  if (!dock::is_trusted()) {
    state.message = std::string(kAllowAccessibilityMessage);
    return;
  }
  // Refused posting events, the process can still hold a Dock that needs no move, as the
  // command line's lock does; a move would have every push dropped, so it is refused with
  // that permission's own message before anything is released.
  if (!dock::may_post_events() && !dock_already_on(displays, id)) {
    state.message = std::string(kAllowPostingMessage);
    return;
  }
  if (release_first) state.release();
  auto pin = Pin::start(std::move(displays), *target, on_dock_exit);
  if (pin) {
    state.pin.emplace(std::move(*pin));
  } else {
    state.message = pin.error();
  }
}

// Ends the pin of a Dock process that has gone.
void release_for_dock_restart(MenuState& state) {
  state.release();
  state.message = std::string(kDockRestartedMessage);
}

}  // namespace

void select_display(MenuState& state, DisplayId requested, const DockExit& on_dock_exit) {
  state.refresh();
  if (state.pin && state.pin->display_id() == requested) return;
  state.waiting.reset();
  auto displays = Displays::read();
  if (!displays) {
    state.message = displays.error();
    return;
  }
  pin_to(state, std::move(*displays), requested, true, on_dock_exit);
}

void unpin(MenuState& state) { state.release(); }

void quit(MenuState& state) { state.release(); }

void open_accessibility() {
  dock::request_accessibility();
  platform::Url url = platform::url_with_string(kAccessibilitySettingsLink);
  if (!url) return;
  platform::workspace_open_url(platform::workspace_shared_workspace(), url.get());
}

void open_at_login(MenuState& state) {
  using platform::AppServiceStatus;
  platform::AppServiceObject* service = platform::app_service_main_app();
  platform::AppServiceError error;
  bool changed = true;
  switch (platform::app_service_status(service)) {
    case AppServiceStatus::Enabled: changed = platform::app_service_unregister(service, &error); break;
    case AppServiceStatus::RequiresApproval:
      // Registered already: only the user can allow it, in System Settings.
      platform::app_service_open_system_settings_login_items();
      return;
    case AppServiceStatus::NotRegistered:
    case AppServiceStatus::NotFound:
      changed = platform::app_service_register(service, &error);
      if (changed && platform::app_service_status(service) == AppServiceStatus::RequiresApproval) {
        platform::app_service_open_system_settings_login_items();
      }
      break;
  }
  if (!changed) {
    state.message = text::fill(kOpenAtLoginFailed, {error.description});
  } else if (state.message && state.message->starts_with(kOpenAtLoginFailedLead)) {
    state.message.reset();
  }
}

void release_if_displays_changed(MenuState& state, const Result<Displays>& displays) {
  state.refresh();
  if (!state.pin) return;
  const Pin& pin = *state.pin;

  enum class Verdict { Unchanged, Gone, Changed };
  Verdict verdict = Verdict::Changed;
  if (displays) {
    if (layout::screen_with_id(displays->screens, pin.display_id()) == nullptr) {
      verdict = Verdict::Gone;
    } else {
      std::optional<Uuid> uuid;
      if (pin.repin()) uuid = display_uuid(pin.display_id());
      if (uuid && *uuid != pin.repin()->uuid) {
        // The id now belongs to another physical display.
        verdict = Verdict::Gone;
      } else if (*displays == pin.displays()) {
        verdict = Verdict::Unchanged;
      }
    }
  }

  if (verdict == Verdict::Unchanged) return;
  if (verdict == Verdict::Gone && pin.active() && pin.repin()) {
    RepinTarget awaited = *pin.repin();
    state.release();
    state.waiting = std::move(awaited);
    return;
  }
  state.release();
  state.message = std::string(kDisplaysChangedMessage);
}

void screens_changed(MenuState& state, const DockExit& on_dock_exit) {
  state.refresh();
  if (!state.pin && !state.waiting) return;
  auto displays = Displays::read();
  release_if_displays_changed(state, displays);
  if (!state.waiting || !displays) return;
  const auto found = displays->matching_uuid(state.waiting->uuid);
  if (!found) return;
  state.waiting.reset();
  pin_to(state, std::move(*displays), *found, false, on_dock_exit);
}

void dock_exited(MenuState& state, platform::ProcessId exited) {
  if (state.pin && state.pin->dock_process_id() == exited) release_for_dock_restart(state);
}

void release_for_sleep(MenuState& state) {
  if (state.pin || state.waiting) {
    state.release();
    state.message = std::string(kSleptMessage);
  }
}

Opening prepare_to_open(MenuState& state) {
  Opening opening{.trusted = false, .displays = Displays::read()};
  release_if_displays_changed(state, opening.displays);
  // The Dock's watch may not have told yet (or the system gave no watch): a Dock process
  // other than the pin's is a restart all the same.
  if (state.pin && dock::dock_pid() != state.pin->dock_process_id()) release_for_dock_restart(state);
  state.refresh();
  opening.trusted = dock::is_trusted();
  opening.posting_refused = !dock::may_post_events();
  opening.login_item = platform::app_service_status(platform::app_service_main_app());
  if (opening.trusted && state.message == kAllowAccessibilityMessage) state.message.reset();
  if (!opening.posting_refused && state.message == kAllowPostingMessage) state.message.reset();
  return opening;
}

}  // namespace gorvath_kelvo::menu
