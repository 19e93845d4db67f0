#include "platform/dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/posix.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/registry.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct DispatchSourceObject {
  std::atomic<long> references{1};
  ProcessId process = 0;
  // Shared so that a run already queued on the main queue keeps the block alive.
  std::shared_ptr<DispatchBlock> handler;
  bool active = false;
  bool cancelled = false;
  bool fired = false;
};

namespace {

// The process-exit sources that are active, each retained while it waits.
using Watches = sim::Registry<DispatchSourceObject>;

Watches& watches() { return sim::immortal<Watches>(); }

// Queues the source's handler on the main queue; the source must be retained by the caller
// and is given back once the handler has run or been dropped.
void fire(DispatchSourceObject* source) {
  sim::perform_on_main_thread([source] {
    std::shared_ptr<DispatchBlock> handler;
    {
      std::lock_guard lock(watches().mutex);
      if (!source->cancelled) handler = source->handler;
    }
    if (handler && *handler) (*handler)();
    handler.reset();
    dispatch_release(source);
  });
}

}  // namespace

void dispatch_sync_main_f(void* context, void (*work)(void* context)) {
  if (is_main_thread()) {
    // The real call would never return; running it here keeps a mistake visible in tests
    // without hanging them.
    work(context);
    return;
  }
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  sim::perform_on_main_thread([&] {
    work(context);
    std::lock_guard lock(mutex);
    done = true;
    done_changed.notify_all();
  });
  std::unique_lock lock(mutex);
  done_changed.wait(lock, [&] { return done; });
}

void dispatch_release(DispatchSourceObject* source) {
  if (sim::drop_reference(source)) delete source;
}

DispatchSource dispatch_source_create_process_exit(ProcessId process) {
  auto* source = new DispatchSourceObject;
  source->process = process;
  return DispatchSource(source);
}

void dispatch_source_set_event_handler(DispatchSourceObject* source, DispatchBlock handler) {
  auto block = std::make_shared<DispatchBlock>(std::move(handler));
  std::lock_guard lock(watches().mutex);
  source->handler.swap(block);
}

void dispatch_activate(DispatchSourceObject* source) {
  bool gone = false;
  {
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    if (source->active || source->cancelled) return;
    source->active = true;
    gone = !sim::World::current().process_running(source->process);
    if (gone) {
      // A process that has already exited reports its exit at once.
      source->fired = true;
    } else {
      sim::add_reference(source);
      w.objects.push_back(source);
    }
  }
  if (gone) {
    sim::add_reference(source);
    fire(source);
  }
}

void dispatch_source_cancel(DispatchSourceObject* source) {
  std::shared_ptr<DispatchBlock> handler;
  DispatchSourceObject* watched = nullptr;
  {
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    source->cancelled = true;
    // The block is let go once nothing can run it any more.
    handler = std::move(source->handler);
    auto it = std::find(w.objects.begin(), w.objects.end(), source);
    if (it != w.objects.end()) {
      watched = *it;
      w.objects.erase(it);
    }
  }
  handler.reset();
  if (watched != nullptr) dispatch_release(watched);
}

namespace sim {

namespace {

// Fires the process-exit sources watching the process (on the main queue).
void process_exited(ProcessId process) {
  std::vector<DispatchSourceObject*> due;
  {
    auto& w = watches();
    std::lock_guard lock(w.mutex);
    for (auto it = w.objects.begin(); it != w.objects.end();) {
      if ((*it)->process == process && !(*it)->fired) {
        (*it)->fired = true;
        due.push_back(*it);
        it = w.objects.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto* source : due) fire(source);  // the watch list's reference goes with it
}

}  // namespace

void World::dock_quit() {
  auto exited = with_state([](State& state) -> std::optional<ProcessId> {
    if (!state.dock.running) return std::nullopt;
    state.dock.running = false;
    return state.dock.pid;
  });
  if (exited) process_exited(*exited);
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
