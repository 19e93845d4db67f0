#include "menu/application.h"

#include <csignal>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "horse/horse.h"
#include "lock/release.h"
#include "menu/actions.h"
#include "menu/dock_menu.h"
#include "menu/texts.h"
#include "platform/posix.h"
#include "platform/run_loop.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::ObjcObject;
using platform::StrongId;

// The status icon, once the status item has its button. The sleep and wake observers, made
// before it, find it here.
struct Icon {
  std::shared_ptr<horse::Horse> horse;
};

// The signals that end the application as the system's own request to quit does: through
// `terminate:`, so that the delegate releases the pin before the process ends.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The command line's "let go": the pin is released as the menu's Unpin releases it, and the
// application goes on.
constexpr int kUnpinSignals[] = {SIGUSR1};

// Signals whose bytes are read on the main run loop, in every mode (a menu may be open),
// where they become `act` on the controller. The callout is given the record itself, so it
// stays where it is made.
struct SignalListener {
  SignalListener(void (*act)(ObjcObject*), ObjcObject* controller) : act(act), controller(controller) {}
  SignalListener(const SignalListener&) = delete;
  SignalListener& operator=(const SignalListener&) = delete;

  /// Takes the reading side out of the run loop and closes it.
  void stop() {
    watch.reset();
    listening.reset();
  }

  void (*act)(ObjcObject* controller);
  ObjcObject* controller;
  platform::Descriptor listening;
  std::optional<lock::ReleaseWatch> watch;
};

void on_signal(platform::FileDescriptorObject* object, unsigned long, void* info) {
  platform::AutoreleasePool pool;
  const auto& listener = *static_cast<const SignalListener*>(info);
  // The bytes say only that a signal came: they are read, so that the descriptor is quiet
  // again, and the callout, which runs once per enabling, watches it again, so that a later
  // signal is not swallowed.
  platform::drain(listener.listening.get());
  platform::file_descriptor_enable_callbacks(object, platform::kFileDescriptorReadCallBack);
  listener.act(listener.controller);
}

void terminate(ObjcObject*) { platform::application_terminate(platform::shared_application()); }

void release_pin(ObjcObject* controller) { unpin(*controller_state(controller).take()); }

// Has the signals write a byte whose arrival on the main run loop becomes the listener's act.
// The reading side is made first and the signals' writers last, each only once its reader
// runs: when the system refuses a part, the signals without a writer keep their default
// action (the termination signals end the process at once, as does SIGUSR1), and none is
// written to a descriptor that nobody reads.
void listen_for(std::span<const int> signal_numbers, SignalListener& listener) {
  auto pair = platform::socket_pair();
  if (!pair || platform::set_non_blocking(pair->first.get()) != 0) return;
  listener.listening = std::move(pair->first);
  auto watch = lock::ReleaseWatch::begin(listener.listening.get(), on_signal, &listener, platform::RunLoopMode::Common);
  if (!watch) return listener.stop();
  listener.watch.emplace(std::move(*watch));
  // Without a writer the other end closes with the pair, and the reader would take its end
  // of file for a signal: the reading side goes too.
  if (lock::add_signal_byte_writers(signal_numbers, pair->second.get()).installed == 0) listener.stop();
}

}  // namespace

void run() {
  // Until the event loop runs, no pool of the framework's drains what the set-up autoreleases.
  std::optional<platform::AutoreleasePool> setting_up(std::in_place);
  platform::ApplicationObject* application = platform::shared_application();
  platform::ObjcClass* cls = dock_menu_class();
  // Without its controller the menu-bar face has nothing to run.
  if (cls == nullptr) return;
  StrongId controller = controller_new(cls);
  if (!controller) return;
  platform::application_set_delegate(application, controller.get());
  // The signals are heard before anything is shown: a signal sent as soon as the status item
  // appears does what it does later, rather than its default action.
  SignalListener terminating(terminate, controller.get());
  listen_for(kTerminationSignals, terminating);
  SignalListener unpinning(release_pin, controller.get());
  listen_for(kUnpinSignals, unpinning);
  auto icon = std::make_shared<Icon>();

  platform::NotificationCenterObject* defaults = platform::notification_center_default_center();
  platform::Observer screens =
      observe(controller.get(), defaults, platform::kApplicationDidChangeScreenParametersNotification,
              [](MenuState& state, ObjcObject* live) { screens_changed(state, dock_exit_for(live)); });
  platform::NotificationCenterObject* workspace_center =
      platform::workspace_notification_center(platform::workspace_shared_workspace());
  // Sleep and wake alike: no load reading spans the sleep, and no pin outlasts it.
  const NotificationHandler slept = [weak_icon = std::weak_ptr<Icon>(icon)](MenuState& state, ObjcObject*) {
    if (auto live = weak_icon.lock(); live && live->horse) horse::rest(*live->horse);
    release_for_sleep(state);
  };
  platform::Observer sleep =
      observe(controller.get(), workspace_center, platform::kWorkspaceWillSleepNotification, slept);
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
  setting_up.reset();

  platform::application_run(application);

  platform::AutoreleasePool taking_down;
  unpinning.stop();
  terminating.stop();
  platform::application_set_delegate(application, nullptr);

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
