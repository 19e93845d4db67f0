#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "layout/screen.h"
#include "menu/displays.h"
#include "platform/dispatch.h"
#include "platform/posix.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "text/result.h"

namespace gorvath_kelvo::menu {

/// The display to pin to again by itself once it is connected again.
struct RepinTarget {
  /// The display's name as the menu lists it.
  std::string name;
  /// The display's UUID.
  Uuid uuid{};
  friend bool operator==(const RepinTarget&, const RepinTarget&) = default;
};

/// How a pin's worker ended.
struct Outcome {
  enum class Kind {
    Success,
    Failure,  ///< ended with `text`
    Abnormal, ///< an internal error inside the worker, caught at its boundary
  };
  Kind kind = Kind::Success;
  std::string text;

  static Outcome success() { return {}; }
  static Outcome failure(std::string text) { return {Kind::Failure, std::move(text)}; }
  static Outcome abnormal() { return {Kind::Abnormal, {}}; }
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

/// One attempt to move the Dock to a display and hold it there, run by its own worker
/// thread ("Dock pin"). Used once; lives in `MenuState::pin` on the main thread.
///
/// Destroying a pin that was not stopped by `MenuState::release` (only when the controller
/// goes) disposes of it without waiting: the Dock watch is released without being
/// cancelled, the release socket is closed (which ends a hold in progress) and the worker
/// is detached.
class Pin {
 public:
  /// Starts a pin to `target` (a display of `displays`, as `Displays::target` gave it):
  /// records the Dock's process id, the display's name and its repin target, makes the
  /// release socket pair (both ends close-on-exec) and the shared flags, starts the worker
  /// and watches the Dock for its exit on behalf of `controller` (a `DockMenu`). Fails
  /// with "Dock is starting. Select a display when it returns." when no Dock runs, or
  /// with the system's "{} (os error {})" text when the socket pair or the thread cannot
  /// be made; whatever was made is discarded. Main thread only.
  static Result<Pin> start(Displays displays, const layout::Screen& target, platform::ObjcObject* controller);

  Pin(Pin&& other) noexcept;
  Pin& operator=(Pin&& other) noexcept;
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  ~Pin();

  /// Whether the worker has ended; never blocks.
  bool finished() const;
  /// Cancels the Dock watch: its handler does not run again for this pin.
  void cancel_watch();
  /// Sets the shared `stop` flag, which ends a move at its next look and keeps a hold
  /// from starting.
  void request_stop();
  /// Shuts down the sending direction of the release socket, which ends a hold in
  /// progress. A failure is ignored.
  void shut_down_release_socket();
  /// Waits for the worker to end and gives its outcome. Once only.
  Outcome join();
  /// Lets go of everything the pin still holds, in order: its name, repin target and
  /// snapshot, the Dock watch (released, not cancelled), the flags, the release socket
  /// (closed) and the worker (detached if it was not joined).
  void dispose();

  /// The target display's name as the menu lists it.
  std::string name;
  /// The target display's id.
  DisplayId display_id = 0;
  /// The snapshot the pin started from.
  Displays displays;
  /// Present when the target display can be recognised again by its UUID.
  std::optional<RepinTarget> repin;
  /// The Dock's process id when the pin started.
  platform::ProcessId dock_process_id = 0;
  /// The watch for that Dock process's exit.
  platform::DispatchSource dock_watch;
  /// Set by the menu to ask the worker to stop; shared with the worker.
  std::shared_ptr<std::atomic<bool>> stop;
  /// Set by the worker once the hold is in force; shared with the worker.
  std::shared_ptr<std::atomic<bool>> active;
  /// The worker thread.
  platform::Thread worker;
  /// The menu's end of the release socket pair, or -1.
  int release_socket = -1;

  /// What the worker publishes when it ends.
  struct Ending {
    std::atomic<bool> finished{false};
    Outcome outcome;  ///< written before `finished` is set
  };
  std::shared_ptr<Ending> ending;

 private:
  Pin() = default;
};

/// Watches the Dock process `process` for its exit on behalf of `controller`: an active
/// process-exit source whose handler runs on the main queue, holding only a weak
/// reference to the controller. An empty handle when the system gives no source; the pin
/// then goes without a watch, and the menu still notices a new Dock when it opens.
platform::DispatchSource watch_dock(platform::ObjcObject* controller, platform::ProcessId process);

/// What the Dock watch does once it holds the controller, on the main thread: takes the
/// controller's state and, when its pin was started against the Dock process that
/// exited, releases it and sets the message "Dock restarted. Select a display to pin Dock
/// again."; otherwise changes nothing.
void dock_exited(platform::ObjcObject* controller, platform::ProcessId exited);

}  // namespace gorvath_kelvo::menu
