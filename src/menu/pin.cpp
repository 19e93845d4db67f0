#include "menu/pin.h"

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "dock/process.h"
#include "lock/hold.h"
#include "menu/texts.h"
#include "movement/move.h"
#include "platform/appkit.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::ProcessId;

constexpr std::size_t kWorkerStackSize = std::size_t{2} << 20;

// Why the application asks to stay out of App Nap while a pin exists.
constexpr std::string_view kActivityReason = "Holding the Dock on the chosen display";

// The worker body: the move, whose progress lines go to standard output as the command
// line's do, then the hold on this thread's run loop, which sets `active` once it is in
// force and tells `ended` its result before it takes its tap down. Whatever escapes the two
// as an exception is the worker's abnormal end; it stays inside the worker. The release end
// goes with the hold, or is closed here when there is no hold.
Outcome run_worker(std::span<const layout::Screen> screens, const layout::Screen& target, layout::Edge edge,
                   const std::atomic<bool>& stop, std::atomic<bool>& active, platform::Descriptor release,
                   const std::function<void(const Status&)>& ended) {
  // This thread serves the hold's tap once the Dock is there, and paces the move's pushes
  // before that.
  lock::serve_interactively();
  // Nothing drains autoreleased objects on a thread of our own but a pool of our own.
  platform::AutoreleasePool pool;
  try {
    Status moved = movement::move_to(screens, target, edge, stop, text::say);
    if (!moved) return Outcome::failure(std::move(moved.error()));
    return lock::hold_until(
        screens, target.id, edge, stop, std::move(release), [&active] { active.store(true); }, ended);
  } catch (const std::exception& error) {
    return Outcome::abnormal(error.what());
  } catch (...) {
    return Outcome::abnormal("unknown exception");
  }
}

// Watches the Dock process for its exit: `on_exit` is called with its id from the main queue.
platform::DispatchSource watch_dock(ProcessId process, DockExit on_exit) {
  platform::DispatchBlock handler = [on_exit = std::move(on_exit), process] { on_exit(process); };
  platform::DispatchSource source = platform::dispatch_source_create_process_exit(process);
  if (!source) return source;
  platform::dispatch_source_set_event_handler(source.get(), std::move(handler));
  platform::dispatch_activate(source.get());
  return source;
}

}  // namespace

Result<Pin> Pin::start(Displays displays, const layout::Screen& target, DockExit on_dock_exit) {
  const std::optional<ProcessId> dock = dock::dock_pid();
  if (!dock) return fail(kDockStarting);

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
  for (const platform::Descriptor* end : {&ends->first, &ends->second}) {
    if (int error = platform::set_close_on_exec(end->get()); error != 0) return fail(text::os_error(error));
  }

  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto active = std::make_shared<std::atomic<bool>>(false);
  auto ending = std::make_shared<Ending>();

  std::vector<layout::Screen> worker_screens = displays.screens;
  // The body is a copyable callable, so the worker's end travels in a shared holder and is
  // taken out once, by the worker.
  auto worker_end = std::make_shared<platform::Descriptor>(std::move(ends->second));
  auto worker = platform::thread_create(
      "Dock pin", kWorkerStackSize,
      [screens = std::move(worker_screens), target, edge = displays.edge, stop, active, worker_end, ending] {
        // A hold in force publishes its end before its tap comes down: no menu reads the pin
        // as in force once the tap is gone.
        const auto ended = [&ending = *ending](const Status& held) { ending.publish(Outcome::from(held)); };
        ending->publish(run_worker(screens, target, edge, *stop, *active, std::move(*worker_end), ended));
      });
  if (!worker) return fail(text::os_error(worker.error()));

  Pin pin;
  pin.activity_.token = platform::process_info_begin_activity(
      platform::ActivityOptions::UserInitiatedAllowingIdleSystemSleep, kActivityReason);
  pin.dock_watch_ = watch_dock(*dock, std::move(on_dock_exit));
  pin.name_ = std::move(name);
  pin.display_id_ = target.id;
  pin.displays_ = std::move(displays);
  pin.repin_ = std::move(repin);
  pin.dock_process_id_ = *dock;
  pin.stop_ = std::move(stop);
  pin.active_ = std::move(active);
  pin.worker_ = std::move(*worker);
  pin.release_socket_ = std::move(ends->first);
  pin.ending_ = std::move(ending);
  return pin;
}

bool Pin::finished() const { return ending_ && ending_->finished.load(std::memory_order_acquire); }

void Pin::cancel_watch() {
  if (dock_watch_) platform::dispatch_source_cancel(dock_watch_.get());
}

void Pin::request_stop() {
  if (stop_) stop_->store(true, std::memory_order_release);
}

void Pin::shut_down_release_socket() {
  if (release_socket_) static_cast<void>(platform::shutdown_write(release_socket_.get()));
}

Outcome Pin::join() {
  platform::thread_join(worker_);
  return ending_ ? std::move(ending_->outcome) : Outcome::abnormal("no worker");
}

}  // namespace gorvath_kelvo::menu
