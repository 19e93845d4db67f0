#include "menu/actions.h"

#include <algorithm>
#include <string>

#include "dock/dock.h"
#include "horse/horse.h"
#include "menu/controller.h"
#include "menu/snapshot.h"
#include "menu/texts.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::ObjcObject;

// Pins to `target` of `displays` once nothing stands in the way, as choosing a display and
// an awaited display's return both do after their own checks. Called with the state taken;
// `release_first` ends an earlier pin only once the new one is sure to be attempted.
void pin_to(MenuState& state, ObjcObject* controller, Displays displays, DisplayId id, bool release_first) {
  auto target = displays.target(id);
  if (!target) {
    state.message = target.error();
    return;
  }
  if (!dock::is_trusted()) {
    state.message = std::string(kAllowAccessibilityMessage);
    return;
  }
  if (release_first) state.release();
  auto pin = Pin::start(std::move(displays), *target, controller, dock_exited);
  if (pin) {
    state.pin.emplace(std::move(*pin));
  } else {
    state.message = pin.error();
  }
}

}  // namespace

void select_display(ObjcObject* controller, platform::MenuItemObject* item) {
  auto state = controller_state(controller).take();
  state->refresh();
  const auto requested = static_cast<DisplayId>(platform::menu_item_tag(item));
  if (state->pin && state->pin->display_id() == requested) return;
  state->waiting.reset();
  auto displays = Displays::read();
  if (!displays) {
    state->message = displays.error();
    return;
  }
  pin_to(*state, controller, std::move(*displays), requested, true);
}

void unpin(ObjcObject* controller) { controller_state(controller).take()->release(); }

void open_accessibility() {
  dock::request_accessibility();
  platform::Url url = platform::url_with_string(kAccessibilitySettingsLink);
  if (!url) return;
  platform::workspace_open_url(platform::workspace_shared_workspace(), url.get());
}

void quit(ObjcObject* controller) {
  controller_state(controller).take()->release();
  platform::application_terminate(platform::shared_application());
}

void release_if_displays_changed(ObjcObject* controller) {
  auto state = controller_state(controller).take();
  state->refresh();
  if (!state->pin) return;
  const Pin& pin = *state->pin;

  enum class Verdict { Unchanged, Gone, Changed };
  Verdict verdict = Verdict::Changed;
  if (auto displays = Displays::read()) {
    const auto& screens = displays->screens;
    const bool present = std::any_of(screens.begin(), screens.end(),
                                     [&](const layout::Screen& s) { return s.id == pin.display_id(); });
    if (!present) {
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
    state->release();
    state->waiting = std::move(awaited);
    return;
  }
  state->release();
  state->message = std::string(kDisplaysChangedMessage);
}

void screens_changed(ObjcObject* controller) {
  release_if_displays_changed(controller);
  auto state = controller_state(controller).take();
  if (!state->waiting) return;
  auto displays = Displays::read();
  if (!displays) return;
  const auto found = displays->matching_uuid(state->waiting->uuid);
  if (!found) return;
  state->waiting.reset();
  pin_to(*state, controller, std::move(*displays), *found, false);
}

void release_for_dock_restart(MenuState& state) {
  state.release();
  state.message = std::string(kDockRestartedMessage);
}

void dock_exited(ObjcObject* controller, platform::ProcessId exited) {
  auto state = controller_state(controller).take();
  if (state->pin && state->pin->dock_process_id() == exited) release_for_dock_restart(*state);
}

void release_for_sleep(ObjcObject* controller) {
  auto state = controller_state(controller).take();
  if (state->horse) horse::rest(*state->horse);
  if (state->pin || state->waiting) {
    state->release();
    state->message = std::string(kSleptMessage);
  }
}

}  // namespace gorvath_kelvo::menu
