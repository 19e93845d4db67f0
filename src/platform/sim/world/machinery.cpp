#include <pthread.h>
#include <signal.h>

#include "platform/posix/shared.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/log_writer.h"
#include "platform/sim/world/machinery.h"

namespace gorvath_kelvo::platform::sim {

namespace {

// The simulated system's threads are not the program's: the process's signals go to the
// program's own threads, as they would on a Mac, where these threads do not exist. The
// mask is set around the creation so that the new thread has it from its first moment.
std::thread system_thread(const char* name, std::function<void()> body) {
  sigset_t signals;
  sigfillset(&signals);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP}) sigdelset(&signals, fault);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &signals, &before);
  std::thread thread([name, body = std::move(body)] {
    posix::name_this_thread(name);
    body();
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

}  // namespace

// The world is made and ended with its threads, which are made last and end first.
World::World(Scenario scenario) : start_(std::chrono::steady_clock::now()), log_(std::make_unique<Log>()) {
  static_cast<Desktop&>(state_) = std::move(static_cast<Desktop&>(scenario));
  if (state_.dock.display) {
    state_.dock_display = state_.dock.display;
  } else if (!state_.displays.empty()) {
    state_.dock_display = state_.displays.front().id;
  }
  machinery_ = std::make_unique<Machinery>(*this, std::move(scenario.script));
}

World::~World() {
  // Its threads use the whole world: they end before anything else goes.
  machinery_->stop();
  machinery_.reset();
}

World::Machinery::Machinery(World& world, std::vector<Step> script) : world_(world), script_(std::move(script)) {}

World::Machinery::~Machinery() { stop(); }

void World::Machinery::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (script_thread_.joinable()) script_thread_.join();
  if (clock_thread_.joinable()) clock_thread_.join();
}

void World::Machinery::notify() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  changed_.notify_all();
}

void World::Machinery::due() {
  {
    std::lock_guard lock(mutex_);
    // A virtual clock moves only by `advance`, which settles the world itself.
    if (!clock_started_ && !stopping_ && !world_.virtual_clock()) {
      clock_started_ = true;
      clock_thread_ = system_thread("sim clock", [this] { run_clock(); });
    }
  }
  notify();
}

bool World::Machinery::stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

bool World::Machinery::wait_until(std::chrono::nanoseconds deadline, const std::function<bool()>& done) {
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      seen = generation_;
    }
    // Asked outside our own lock: `done` takes the world's state lock, and whoever changes
    // the state notifies only after letting go of it.
    if (done && done()) return true;
    const auto now = world_.elapsed();
    if (now >= deadline) return false;
    std::unique_lock lock(mutex_);
    if (stopping_) return false;
    if (generation_ != seen) continue;
    // Whatever may make `done` true, and a virtual clock that moves, notifies.
    if (world_.virtual_clock()) {
      changed_.wait(lock);
    } else {
      changed_.wait_for(lock, deadline - now);
    }
  }
}

void World::Machinery::start_script() {
  std::lock_guard lock(mutex_);
  if (script_started_ || stopping_ || script_.empty()) return;
  script_started_ = true;
  script_thread_ = system_thread("sim script", [this, started = world_.elapsed()] { run_script(started); });
}

// The Dock arrives on its own: this thread wakes at each call's due time, whether or not
// anyone looks at the Dock then.
void World::Machinery::run_clock() {
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      seen = generation_;
    }
    if (world_.settle()) notify();
    const auto due = world_.with_state([](const State& state) -> std::optional<std::chrono::nanoseconds> {
      if (!state.dock_call) return std::nullopt;
      return state.dock_call->due;
    });
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (generation_ != seen) continue;
    if (due && !world_.virtual_clock()) {
      const auto left = *due - world_.elapsed();
      if (left.count() > 0) changed_.wait_for(lock, left);
    } else {
      // A virtual clock moves only by `advance`, which settles the world itself.
      changed_.wait(lock);
    }
  }
}

void World::start_script() { machinery_->start_script(); }

void World::advance(std::chrono::nanoseconds by) {
  if (by.count() > 0) virtual_now_.fetch_add(by.count(), std::memory_order_acq_rel);
  // What fell due meanwhile happens now, and the world's waits look at the new time.
  settle();
  machinery_->notify();
}

bool World::settle() {
  const auto now = elapsed();
  return with_state([&](State& state) {
    if (!state.dock_call || state.dock_call->due > now) return false;
    const DisplayId display = state.dock_call->display;
    state.dock_call.reset();
    if (display_with_id(state.displays, display) == nullptr) return false;
    state.dock_display = display;
    log(*this, "dock", {{"display", display}});
    return true;
  });
}

}  // namespace gorvath_kelvo::platform::sim
