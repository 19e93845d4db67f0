#include "menu/pin.h"

#include <span>
#include <utility>
#include <vector>

#include "lock/hold.h"
#include "menu/dock_menu.h"
#include "menu/weak_controller.h"
#include "movement/move.h"
#include "platform/appkit.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::ObjcObject;
using platform::ProcessId;

constexpr std::size_t kWorkerStackSize = std::size_t{2} << 20;

// The worker body: the move, then the hold on this thread's run loop. Whatever escapes the
// two as an exception is the worker's abnormal end; it stays inside the worker. `release`
// belongs to the worker and is closed on every path (by the hold once it has it).
Outcome run_worker(std::span<const layout::Screen> screens, const layout::Screen& target, layout::Edge edge,
                   const std::atomic<bool>& stop, std::atomic<bool>& active, int release) {
  bool release_handed_on = false;
  try {
    Status moved = movement::move_to(screens, target, edge, stop);
    if (!moved) {
      release_handed_on = true;
      platform::close_descriptor(release);
      return Outcome::failure(std::move(moved.error()));
    }
    release_handed_on = true;
    Status held = lock::hold_until(screens, target.id, edge, stop, release, &active);
    if (!held) return Outcome::failure(std::move(held.error()));
    return Outcome::success();
  } catch (...) {
    if (!release_handed_on) platform::close_descriptor(release);
    return Outcome::abnormal();
  }
}

struct DockExit {
  WeakController* controller;
  ProcessId process;
};

void dock_exit_on_main_thread(void* context) {
  const auto* exit = static_cast<const DockExit*>(context);
  platform::StrongId controller = exit->controller->load();
  if (!controller) return;
  dock_exited(controller.get(), exit->process);
}

void close_pair(const platform::DescriptorPair& ends) {
  platform::close_descriptor(ends.first);
  platform::close_descriptor(ends.second);
}

}  // namespace

Result<Pin> Pin::start(Displays displays, const layout::Screen& target, ObjcObject* controller) {
  const std::optional<ProcessId> dock = dock_pid();
  if (!dock) return fail("Dock is starting. Select a display when it returns.");

  std::string name;
  {
    std::vector<platform::ScreenRef> screens = platform::screen_screens();
    name = screen_name(screens, target.id);
  }

  std::optional<RepinTarget> repin;
  if (std::optional<Uuid> uuid = display_uuid(target.id); uuid && displays.matching_uuid(*uuid) == target.id) {
    repin = RepinTarget{name, *uuid};
  }

  auto ends = platform::socket_pair();
  if (!ends) return fail(text::os_error(ends.error()));
  for (int end : {ends->first, ends->second}) {
    if (int error = platform::set_close_on_exec(end); error != 0) {
      close_pair(*ends);
      return fail(text::os_error(error));
    }
  }

  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto active = std::make_shared<std::atomic<bool>>(false);
  auto ending = std::make_shared<Ending>();

  std::vector<layout::Screen> worker_screens = displays.screens;
  auto worker = platform::thread_create(
      "Dock pin", kWorkerStackSize,
      [screens = std::move(worker_screens), target, edge = displays.edge, stop, active, release = ends->second,
       ending] {
        ending->outcome = run_worker(screens, target, edge, *stop, *active, release);
        ending->finished.store(true, std::memory_order_release);
      });
  if (!worker) {
    close_pair(*ends);
    return fail(text::os_error(worker.error()));
  }

  Pin pin;
  pin.dock_watch = watch_dock(controller, *dock);
  pin.name = std::move(name);
  pin.display_id = target.id;
  pin.displays = std::move(displays);
  pin.repin = std::move(repin);
  pin.dock_process_id = *dock;
  pin.stop = std::move(stop);
  pin.active = std::move(active);
  pin.worker = std::move(*worker);
  pin.release_socket = ends->first;
  pin.ending = std::move(ending);
  return pin;
}

Pin::Pin(Pin&& other) noexcept
    : name(std::move(other.name)),
      display_id(other.display_id),
      displays(std::move(other.displays)),
      repin(std::move(other.repin)),
      dock_process_id(other.dock_process_id),
      dock_watch(std::move(other.dock_watch)),
      stop(std::move(other.stop)),
      active(std::move(other.active)),
      worker(std::move(other.worker)),
      release_socket(std::exchange(other.release_socket, -1)),
      ending(std::move(other.ending)) {}

Pin& Pin::operator=(Pin&& other) noexcept {
  if (this != &other) {
    dispose();
    name = std::move(other.name);
    display_id = other.display_id;
    displays = std::move(other.displays);
    repin = std::move(other.repin);
    dock_process_id = other.dock_process_id;
    dock_watch = std::move(other.dock_watch);
    stop = std::move(other.stop);
    active = std::move(other.active);
    worker = std::move(other.worker);
    release_socket = std::exchange(other.release_socket, -1);
    ending = std::move(other.ending);
  }
  return *this;
}

Pin::~Pin() { dispose(); }

bool Pin::finished() const { return ending && ending->finished.load(std::memory_order_acquire); }

void Pin::cancel_watch() {
  if (dock_watch) platform::dispatch_source_cancel(dock_watch.get());
}

void Pin::request_stop() {
  if (stop) stop->store(true, std::memory_order_release);
}

void Pin::shut_down_release_socket() {
  if (release_socket >= 0) static_cast<void>(platform::shutdown_write(release_socket));
}

Outcome Pin::join() {
  platform::thread_join(worker);
  return ending ? std::move(ending->outcome) : Outcome::abnormal();
}

void Pin::dispose() {
  name.clear();
  repin.reset();
  displays = Displays{};
  dock_watch.reset();
  stop.reset();
  active.reset();
  ending.reset();
  if (release_socket >= 0) platform::close_descriptor(std::exchange(release_socket, -1));
  worker.reset();
}

platform::DispatchSource watch_dock(ObjcObject* controller, ProcessId process) {
  auto weak = std::make_shared<WeakController>(controller);
  platform::DispatchBlock handler = [weak, process] {
    DockExit exit{weak.get(), process};
    // The source targets the main queue, so this is normally the main thread already.
    run_on_main_thread(&exit, dock_exit_on_main_thread);
  };
  platform::DispatchSource source = platform::dispatch_source_create_process_exit(process);
  if (!source) return source;
  platform::dispatch_source_set_event_handler(source.get(), std::move(handler));
  platform::dispatch_activate(source.get());
  return source;
}

void dock_exited(ObjcObject* controller, ProcessId exited) {
  auto state = controller_state(controller).take();
  if (state->pin && state->pin->dock_process_id == exited) {
    state->release();
    state->message = "Dock restarted. Select a display to pin Dock again.";
  }
}

}  // namespace gorvath_kelvo::menu
