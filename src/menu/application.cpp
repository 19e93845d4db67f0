#include "menu/application.h"

#include <memory>
#include <utility>

#include "horse/horse.h"
#include "menu/actions.h"
#include "menu/dock_menu.h"
#include "menu/texts.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::ObjcObject;
using platform::StrongId;

// The status icon, once the status item has its button. The sleep and wake observers, made
// before it, find it here.
struct Icon {
  std::shared_ptr<horse::Horse> horse;
};

}  // namespace

void run() {
  platform::ApplicationObject* application = platform::shared_application();
  platform::ObjcClass* cls = dock_menu_class();
  // Without its controller the menu-bar face has nothing to run.
  if (cls == nullptr) return;
  StrongId controller = controller_new(cls);
  if (!controller) return;
  auto icon = std::make_shared<Icon>();

  platform::NotificationCenterObject* defaults = platform::notification_center_default_center();
  platform::Observer screens = observe(controller.get(), defaults,
                                       platform::kApplicationDidChangeScreenParametersNotification,
                                       [](MenuState& state, ObjcObject* live) {
                                         screens_changed(state, dock_exit_for(live));
                                       });
  platform::NotificationCenterObject* workspace_center =
      platform::workspace_notification_center(platform::workspace_shared_workspace());
  // Sleep and wake alike: no load reading spans the sleep, and no pin outlasts it.
  const NotificationHandler slept = [weak_icon = std::weak_ptr<Icon>(icon)](MenuState& state, ObjcObject*) {
    if (auto live = weak_icon.lock(); live && live->horse) horse::rest(*live->horse);
    release_for_sleep(state);
  };
  platform::Observer sleep = observe(controller.get(), workspace_center, platform::kWorkspaceWillSleepNotification, slept);
  platform::Observer wake = observe(controller.get(), workspace_center, platform::kWorkspaceDidWakeNotification, slept);

  platform::Menu menu = platform::menu_new();
  platform::menu_set_autoenables_items(menu.get(), false);
  platform::menu_set_delegate(menu.get(), controller.get());
  update_menu(controller.get(), menu.get());

  platform::StatusItem status_item = platform::status_bar_status_item_with_length(
      platform::status_bar_system_status_bar(), platform::kVariableStatusItemLength);
  if (platform::ButtonObject* button = platform::status_item_button(status_item.get())) {
    platform::button_set_accessibility_label(button, kAppName);
    platform::button_set_tool_tip(button, kAppName);
    icon->horse = horse::install(button);
    if (!icon->horse) platform::button_set_title(button, kAppName);
  }
  platform::status_item_set_menu(status_item.get(), menu.get());

  platform::application_run(application);

  platform::notification_center_remove_observer(defaults, screens.get());
  platform::notification_center_remove_observer(workspace_center, sleep.get());
  platform::notification_center_remove_observer(workspace_center, wake.get());
  screens.reset();
  sleep.reset();
  wake.reset();
  icon.reset();
  status_item.reset();
  menu.reset();
  controller.reset();
}

}  // namespace gorvath_kelvo::menu
