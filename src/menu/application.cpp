#include "menu/application.h"

#include <memory>
#include <utility>

#include "horse/horse.h"
#include "menu/actions.h"
#include "menu/contents.h"
#include "menu/controller.h"
#include "menu/dock_menu.h"
#include "menu/texts.h"
#include "menu/weak_controller.h"

namespace gorvath_kelvo::menu {

using platform::ObjcObject;
using platform::StrongId;

platform::Observer observe(ObjcObject* controller, platform::NotificationCenterObject* center, std::string_view name,
                           NotificationHandler handler) {
  auto weak = std::make_shared<WeakController>(controller);
  platform::NotificationBlock block = [weak, handler] { weak->with_controller(handler); };
  weak.reset();
  return platform::notification_center_add_observer(center, name, platform::operation_queue_main_queue(),
                                                    std::move(block));
}

void run() {
  platform::ApplicationObject* application = platform::shared_application();
  platform::ObjcClass* cls = dock_menu_class();
  // Without its controller the menu-bar face has nothing to run.
  if (cls == nullptr) return;
  StrongId controller = controller_new(cls);
  if (!controller) return;

  platform::NotificationCenterObject* defaults = platform::notification_center_default_center();
  platform::Observer screens =
      observe(controller.get(), defaults, platform::kApplicationDidChangeScreenParametersNotification,
              screens_changed);
  platform::NotificationCenterObject* workspace_center =
      platform::workspace_notification_center(platform::workspace_shared_workspace());
  platform::Observer sleep =
      observe(controller.get(), workspace_center, platform::kWorkspaceWillSleepNotification, release_for_sleep);
  platform::Observer wake =
      observe(controller.get(), workspace_center, platform::kWorkspaceDidWakeNotification, release_for_sleep);

  platform::Menu menu = platform::menu_new();
  platform::menu_set_autoenables_items(menu.get(), false);
  platform::menu_set_delegate(menu.get(), controller.get());
  populate(controller.get(), menu.get());

  platform::StatusItem status_item = platform::status_bar_status_item_with_length(
      platform::status_bar_system_status_bar(), platform::kVariableStatusItemLength);
  if (platform::ButtonObject* button = platform::status_item_button(status_item.get())) {
    platform::button_set_accessibility_label(button, kAppName);
    platform::button_set_tool_tip(button, kAppName);
    std::shared_ptr<horse::Horse> icon = horse::install(button);
    if (!icon) platform::button_set_title(button, kAppName);
    controller_state(controller.get()).take()->horse = std::move(icon);
  }
  platform::status_item_set_menu(status_item.get(), menu.get());

  platform::application_run(application);

  platform::notification_center_remove_observer(defaults, screens.get());
  platform::notification_center_remove_observer(workspace_center, sleep.get());
  platform::notification_center_remove_observer(workspace_center, wake.get());
  screens.reset();
  sleep.reset();
  wake.reset();
  status_item.reset();
  menu.reset();
  controller.reset();
}

}  // namespace gorvath_kelvo::menu
