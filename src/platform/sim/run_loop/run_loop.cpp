// The simulated run loops, and the timer functions of appkit.h: an NSTimer is a
// CoreFoundation run-loop timer, so the simulated timers live in the loop they fire on.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>

#include "platform/appkit.h"
#include "platform/posix.h"
#include "platform/posix/shared.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/registry.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct TimerObject {
  std::atomic<long> references{1};
  std::chrono::nanoseconds interval{0};
  bool repeats = false;
  double tolerance = 0;
  // Shared so that a block that invalidates its own timer is not destroyed while it runs.
  std::shared_ptr<TimerBlock> block;
  std::chrono::nanoseconds fire_at{0};
  bool valid = true;
  RunLoopObject* run_loop = nullptr;
  RunLoopMode mode = RunLoopMode::Default;
};

namespace {

// Every run loop alive, so that a source can find the loops serving it (an invalidated CF
// source leaves all of them). Loops register when made and leave first when destroyed.
using LiveRunLoops = sim::Registry<RunLoopObject>;

LiveRunLoops& live_run_loops() { return sim::immortal<LiveRunLoops>(); }

}  // namespace

struct RunLoopObject {
  struct Entry {
    RunLoopSourceObject* source;
    RunLoopMode mode;
  };

  std::atomic<long> references{1};
  std::mutex mutex;
  int wake_read = -1;
  int wake_write = -1;
  std::vector<Entry> sources;
  std::deque<std::function<void()>> tasks;
  std::vector<TimerObject*> timers;
  int depth = 0;
  // How many nested runs of the event-tracking mode (a menu open) are under way: while one
  // is, only what was added to the common modes runs.
  int tracking = 0;
  bool stop_requested = false;
  std::atomic<long> wakeups{0};

  RunLoopObject() {
    int pipe_ends[2];
    if (posix::pipe_close_on_exec(pipe_ends, true) == 0) {
      wake_read = pipe_ends[0];
      wake_write = pipe_ends[1];
    }
    auto& live = live_run_loops();
    std::lock_guard lock(live.mutex);
    live.objects.push_back(this);
  }
  ~RunLoopObject() {
    {
      auto& live = live_run_loops();
      std::lock_guard lock(live.mutex);
      std::erase(live.objects, this);
    }
    for (auto& entry : sources) run_loop_source_release(entry.source);
    for (auto* timer : timers) timer_release(timer);
    ::close(wake_read);
    ::close(wake_write);
  }

  void wake() {
    wakeups.fetch_add(1, std::memory_order_relaxed);
    char byte = 0;
    [[maybe_unused]] auto ignored = ::write(wake_write, &byte, 1);
  }
};

namespace {

std::atomic<long> firings{0};

std::chrono::nanoseconds now() { return sim::World::current().elapsed(); }

using sim::retain;

// The main thread's run loop, made by whichever thread asks first.
struct MainRunLoop {
  RunLoopObject loop;
};
RunLoopObject* main_run_loop() { return &sim::immortal<MainRunLoop>().loop; }

// Each other thread's run loop lives as long as the thread (and any reference to it).
struct ThreadRunLoop {
  RunLoopObject* loop = nullptr;
  ~ThreadRunLoop() {
    if (loop != nullptr) sim::release(loop);
  }
};

RunLoopObject* current_run_loop() {
  if (is_main_thread()) return main_run_loop();
  thread_local ThreadRunLoop mine;
  if (mine.loop == nullptr) mine.loop = new RunLoopObject;
  return mine.loop;
}

// Whether what was added in `mode` runs now: the default mode does not while a menu is
// tracked; the common modes include both. Called with the loop's mutex held.
bool runs_now(const RunLoopObject* loop, RunLoopMode mode) {
  return mode == RunLoopMode::Common || loop->tracking == 0;
}

void remove_timer(RunLoopObject* loop, TimerObject* timer) {
  // Called with the loop's mutex held; gives back the loop's reference to the timer.
  auto it = std::find(loop->timers.begin(), loop->timers.end(), timer);
  if (it != loop->timers.end()) {
    loop->timers.erase(it);
    timer->run_loop = nullptr;
    timer_release(timer);
  }
}

// One pass of the loop's work. Gives true when something ran.
bool run_due_work(RunLoopObject* loop) {
  bool worked = false;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(loop->mutex);
      if (loop->stop_requested || loop->tasks.empty()) break;
      task = std::move(loop->tasks.front());
      loop->tasks.pop_front();
    }
    task();
    worked = true;
  }
  for (;;) {
    std::shared_ptr<TimerBlock> block;
    {
      std::lock_guard lock(loop->mutex);
      if (loop->stop_requested) break;
      const auto t = now();
      TimerObject* due = nullptr;
      for (auto* timer : loop->timers) {
        if (timer->valid && runs_now(loop, timer->mode) && timer->fire_at <= t &&
            (due == nullptr || timer->fire_at < due->fire_at)) {
          due = timer;
        }
      }
      if (due == nullptr) break;
      block = due->block;
      if (due->repeats && due->interval.count() > 0) {
        // Missed firings are skipped, as NSTimer does.
        while (due->fire_at <= t) due->fire_at += due->interval;
      } else {
        due->valid = false;
        due->block.reset();
        remove_timer(loop, due);
      }
    }
    firings.fetch_add(1, std::memory_order_relaxed);
    if (block && *block) (*block)();
    worked = true;
  }
  return worked;
}

// Waits for work: a task, a readable source, the next timer or `deadline`. Serves
// readable sources before returning.
void wait_for_work(RunLoopObject* loop, std::optional<std::chrono::nanoseconds> deadline) {
  std::vector<pollfd> fds;
  std::vector<RunLoopSourceObject*> watched;
  std::optional<std::chrono::nanoseconds> until = deadline;
  {
    std::lock_guard lock(loop->mutex);
    if (!loop->tasks.empty() || loop->stop_requested) return;
    fds.push_back({loop->wake_read, POLLIN, 0});
    for (auto& entry : loop->sources) {
      if (!runs_now(loop, entry.mode)) continue;
      int fd = entry.source->watched_descriptor();
      if (fd < 0) continue;
      fds.push_back({fd, POLLIN, 0});
      watched.push_back(sim::retain(entry.source));
    }
    for (auto* timer : loop->timers) {
      if (timer->valid && runs_now(loop, timer->mode) && (!until || timer->fire_at < *until)) until = timer->fire_at;
    }
  }
  auto& world = sim::World::current();
  int timeout_ms = -1;
  if (until) {
    auto left = *until - now();
    if (world.virtual_clock()) {
      timeout_ms = 0;
    } else {
      timeout_ms = left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999999) / 1000000);
    }
  }
  int ready = ::poll(fds.data(), fds.size(), timeout_ms);
  if (ready == 0 && until && world.virtual_clock()) {
    // Nothing else to do: virtual time jumps to the next timer (or the deadline).
    world.advance(*until - now());
  }
  if (ready > 0) {
    if (fds[0].revents != 0) platform::drain(loop->wake_read);
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents != 0) {
        bool still_added = false;
        {
          std::lock_guard lock(loop->mutex);
          for (auto& entry : loop->sources) still_added = still_added || entry.source == watched[i - 1];
          if (loop->stop_requested) still_added = false;
        }
        if (still_added) watched[i - 1]->descriptor_readable();
      }
    }
  }
  for (auto* source : watched) run_loop_source_release(source);
}

void run(std::optional<std::chrono::nanoseconds> deadline, const std::function<bool()>& done, bool tracking = false) {
  RunLoopObject* loop = retain(current_run_loop());
  {
    std::lock_guard lock(loop->mutex);
    if (!deadline && loop->sources.empty() && loop->timers.empty()) {
      sim::release(loop);
      return;
    }
    ++loop->depth;
    if (tracking) ++loop->tracking;
  }
  for (;;) {
    run_due_work(loop);
    {
      std::lock_guard lock(loop->mutex);
      if (loop->stop_requested) {
        loop->stop_requested = false;
        break;
      }
    }
    if (done && done()) break;
    if (deadline && now() >= *deadline) break;
    wait_for_work(loop, deadline);
  }
  {
    std::lock_guard lock(loop->mutex);
    --loop->depth;
    if (tracking) --loop->tracking;
  }
  sim::release(loop);
}

}  // namespace

RunLoopObject* run_loop_get_current() { return current_run_loop(); }
RunLoopObject* sim::run_loop_get_main() { return main_run_loop(); }

void run_loop_source_release(RunLoopSourceObject* source) {
  if (sim::drop_reference(source)) delete source;
}

void run_loop_add_source(RunLoopObject* run_loop, RunLoopSourceObject* source, RunLoopMode mode) {
  {
    std::lock_guard lock(run_loop->mutex);
    for (auto& entry : run_loop->sources) {
      if (entry.source == source && entry.mode == mode) return;
    }
    run_loop->sources.push_back({sim::retain(source), mode});
  }
  run_loop->wake();
}

void run_loop_remove_source(RunLoopObject* run_loop, RunLoopSourceObject* source, RunLoopMode mode) {
  RunLoopSourceObject* removed = nullptr;
  {
    std::lock_guard lock(run_loop->mutex);
    auto it = std::find_if(run_loop->sources.begin(), run_loop->sources.end(),
                           [&](const auto& entry) { return entry.source == source && entry.mode == mode; });
    if (it != run_loop->sources.end()) {
      removed = it->source;
      run_loop->sources.erase(it);
    }
  }
  if (removed != nullptr) run_loop_source_release(removed);
  run_loop->wake();
}

void run_loop_run() { run(std::nullopt, {}); }

void sim::run_tracking(std::chrono::nanoseconds duration) { run(now() + duration, {}, true); }

void run_loop_stop(RunLoopObject* run_loop) {
  // Woken under the lock, like a performed task: once stopped, the loop's thread may let go
  // of its last reference.
  std::lock_guard lock(run_loop->mutex);
  if (run_loop->depth == 0) return;
  run_loop->stop_requested = true;
  run_loop->wake();
}

void timer_release(TimerObject* timer) {
  if (sim::drop_reference(timer)) delete timer;
}

Timer timer_with_time_interval(double seconds, bool repeats, TimerBlock block) {
  sim::autoreleased("NSTimer");
  auto* timer = new TimerObject;
  timer->interval = std::chrono::nanoseconds(static_cast<std::int64_t>(std::max(seconds, 0.0001) * 1e9));
  timer->repeats = repeats;
  timer->block = std::make_shared<TimerBlock>(std::move(block));
  timer->fire_at = now() + timer->interval;
  return Timer(timer);
}

void timer_set_tolerance(TimerObject* timer, double seconds) {
  RunLoopObject* loop = main_run_loop();
  std::lock_guard lock(loop->mutex);
  timer->tolerance = seconds;
}

void main_run_loop_add_timer(TimerObject* timer, RunLoopMode mode) {
  RunLoopObject* loop = main_run_loop();
  {
    std::lock_guard lock(loop->mutex);
    if (!timer->valid || timer->run_loop != nullptr) return;
    timer->mode = mode;
    sim::add_reference(timer);
    timer->run_loop = loop;
    loop->timers.push_back(timer);
  }
  // The loop's own thread is not waiting: it looks at its timers before it waits again.
  if (!is_main_thread()) loop->wake();
}

void timer_invalidate(TimerObject* timer) {
  std::shared_ptr<TimerBlock> block;
  RunLoopObject* loop = main_run_loop();
  {
    std::lock_guard lock(loop->mutex);
    timer->valid = false;
    block = std::move(timer->block);
    if (timer->run_loop != nullptr) remove_timer(timer->run_loop, timer);
  }
  // The block (and what it captures) goes outside the lock.
  block.reset();
}

namespace sim {

void release(RunLoopObject* run_loop) {
  if (sim::drop_reference(run_loop)) delete run_loop;
}

RunLoopObject* retain(RunLoopObject* run_loop) {
  sim::add_reference(run_loop);
  return run_loop;
}

RunLoopSourceObject* retain(RunLoopSourceObject* source) {
  sim::add_reference(source);
  return source;
}

void run_loop_perform(RunLoopObject* run_loop, std::function<void()> task) {
  // Woken under the lock: once the task can run, it may let go of the loop's last
  // reference.
  std::lock_guard lock(run_loop->mutex);
  run_loop->tasks.push_back(std::move(task));
  run_loop->wake();
}

bool run_loop_has_source(RunLoopObject* run_loop, RunLoopSourceObject* source) {
  std::lock_guard lock(run_loop->mutex);
  return std::any_of(run_loop->sources.begin(), run_loop->sources.end(),
                     [&](const auto& entry) { return entry.source == source; });
}

void run_loop_run_until(std::chrono::nanoseconds deadline, const std::function<bool()>& done) { run(deadline, done); }

void perform_on_main_thread(std::function<void()> task) { run_loop_perform(main_run_loop(), std::move(task)); }

std::vector<RunLoopRef> run_loops_serving(RunLoopSourceObject* source) {
  // A loop whose last reference is going away is left out: it can serve nothing more.
  std::vector<RunLoopRef> serving;
  for (auto* loop : live_run_loops().retain_each()) {
    RunLoopRef held(loop);
    if (run_loop_has_source(loop, source)) serving.push_back(std::move(held));
  }
  return serving;
}

long timer_firings() { return firings.load(std::memory_order_relaxed); }

long main_run_loop_wakeups() { return main_run_loop()->wakeups.load(std::memory_order_relaxed); }

namespace {

// Called with the main run loop's mutex held, which guards every timer's fields.
TimerFacts facts(const TimerObject* timer) {
  return {std::chrono::duration<double>(timer->interval).count(),
          timer->tolerance,
          timer->repeats,
          timer->valid,
          timer->run_loop != nullptr,
          timer->fire_at};
}

}  // namespace

TimerFacts timer_facts(const TimerObject* timer) {
  std::lock_guard lock(main_run_loop()->mutex);
  return facts(timer);
}

std::vector<TimerFacts> main_run_loop_timers() {
  RunLoopObject* loop = main_run_loop();
  std::lock_guard lock(loop->mutex);
  std::vector<TimerFacts> out;
  for (const auto* timer : loop->timers) out.push_back(facts(timer));
  return out;
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
