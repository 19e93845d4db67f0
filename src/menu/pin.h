#pragma once

// `Pin`: one move and hold of the Dock, run by its own worker thread.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/outcome.h"
#include "base/result.h"
#include "layout/screen.h"
#include "menu/snapshot.h"
#include "platform/appkit.h"
#include "platform/dispatch.h"
#include "platform/posix.h"
#include "platform/types.h"

namespace gorvath_kelvo::menu {

/// The display to pin to again by itself once it is connected again.
struct RepinTarget {
  /// The display's name as the menu lists it.
  std::string name;
  /// The display's UUID.
  Uuid uuid{};
  friend bool operator==(const RepinTarget&, const RepinTarget&) = default;
};

/// What a pin's Dock watch calls when the Dock process it watches exits, with that process
/// id. Called from the main queue; it stays with the watch until the watch is cancelled and
/// released, and may be destroyed on another thread.
using DockExit = std::function<void(platform::ProcessId exited)>;

/// One attempt to move the Dock to a display and hold it there, run by its own worker
/// thread ("Dock pin"), which first moves the Dock and then holds it on its own run loop.
/// Used once; lives in `MenuState::pin` on the main thread.
///
/// Destroying a pin that was not stopped by `MenuState::release` (only when the controller
/// goes) disposes of it without waiting, in this order: its name, repin target and
/// snapshot, the Dock watch (released without being cancelled), the shared flags, the
/// release socket (closed, which ends a hold in progress) and the worker (detached if it
/// was not joined).
class Pin {
 public:
  /// Starts a pin to `target` (a display of `displays`, as `Displays::target` gave it):
  /// records the Dock's process id, the display's name and its repin target, makes the
  /// release socket pair (both ends close-on-exec) and the shared flags, starts the worker
  /// (which asks for user-interactive scheduling and writes the mover's progress lines to
  /// standard output), begins an activity that keeps the application out of App Nap for as
  /// long as the pin exists, and watches the Dock for its exit: a process-exit source on the
  /// main queue whose handler calls `on_dock_exit`.
  /// When the system gives no source the pin goes without a watch; the menu still notices a
  /// new Dock when it opens. Fails with `kDockStarting` when no Dock runs, or with the
  /// system's "{} (os error {})" text when the socket pair or the thread cannot be made;
  /// whatever was made is discarded. Main thread only.
  static Result<Pin> start(Displays displays, const layout::Screen& target, DockExit on_dock_exit);

  Pin(Pin&&) noexcept = default;
  Pin& operator=(Pin&&) = delete;
  Pin(const Pin&) = delete;
  Pin& operator=(const Pin&) = delete;
  ~Pin() = default;

  /// The target display's name as the menu lists it.
  const std::string& name() const { return name_; }
  /// The target display's id.
  DisplayId display_id() const { return display_id_; }
  /// The snapshot the pin started from.
  const Displays& displays() const { return displays_; }
  /// Present when the target display can be recognised again by its UUID.
  const std::optional<RepinTarget>& repin() const { return repin_; }
  /// The Dock's process id when the pin started.
  platform::ProcessId dock_process_id() const { return dock_process_id_; }
  /// Whether the hold is in force (set by the worker, never cleared).
  bool active() const { return active_->load(std::memory_order_acquire); }
  /// Whether the Dock watch exists (the system may give none).
  bool watched() const { return static_cast<bool>(dock_watch_); }
  /// The menu's end of the release socket pair.
  int release_socket() const { return release_socket_.get(); }

  /// Whether the worker has ended, or has published its outcome and is taking down what it
  /// made (at most its tap and descriptors: `join` then waits only for that); never blocks.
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

 private:
  Pin() = default;

  /// What the worker publishes when it ends, or, for a hold that was in force, as its tap is
  /// about to come down.
  struct Ending {
    std::atomic<bool> finished{false};
    Outcome outcome;  ///< written before `finished` is set

    /// The worker's outcome, published once (worker thread only); later calls change
    /// nothing.
    void publish(Outcome ended) {
      if (finished.load(std::memory_order_relaxed)) return;
      outcome = std::move(ended);
      finished.store(true, std::memory_order_release);
    }
  };

  /// The activity that keeps the application out of App Nap; ended when the pin goes, after
  /// its worker.
  struct Activity {
    platform::Activity token;
    Activity() = default;
    Activity(Activity&&) noexcept = default;
    Activity& operator=(Activity&&) noexcept = default;
    ~Activity() {
      if (token) platform::process_info_end_activity(token.get());
    }
  };

  // Declared in the reverse of the order in which a pin is disposed of: members are
  // destroyed last to first.
  Activity activity_;
  platform::Thread worker_;
  platform::Descriptor release_socket_;
  std::shared_ptr<Ending> ending_;
  std::shared_ptr<std::atomic<bool>> active_;
  std::shared_ptr<std::atomic<bool>> stop_;
  platform::DispatchSource dock_watch_;
  platform::ProcessId dock_process_id_ = 0;
  Displays displays_;
  std::optional<RepinTarget> repin_;
  DisplayId display_id_ = 0;
  std::string name_;
};

}  // namespace gorvath_kelvo::menu
