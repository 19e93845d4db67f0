#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/run_loop.h"
#include "platform/sim/event/event.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/world/references.h"

namespace gorvath_kelvo::platform {

namespace sim {
struct DescriptorSource;
}

/// A descriptor watched for the run loop (CFFileDescriptor).
struct FileDescriptorObject {
  std::atomic<long> references{1};
  int descriptor = -1;
  bool close_on_invalidate = false;
  FileDescriptorCallout callout = nullptr;
  void* info = nullptr;
  std::atomic<bool> valid{true};
  /// The callback types enabled and not yet fired.
  std::atomic<unsigned long> enabled{0};
  /// Guards `sources`.
  std::mutex mutex;
  /// The run-loop sources made for the object that still exist (each holds a reference).
  std::vector<sim::DescriptorSource*> sources;
};

namespace sim {

namespace {

// The object's sources, each retained.
std::vector<DescriptorSource*> sources_of(FileDescriptorObject* object);

}  // namespace

/// A descriptor object's run-loop source: the run loop polls the descriptor while the read
/// callback is enabled, and the callback fires once per enabling.
struct DescriptorSource final : RunLoopSourceObject {
  explicit DescriptorSource(FileDescriptorObject* o) : object(o) {
    sim::add_reference(object);
    std::lock_guard lock(object->mutex);
    object->sources.push_back(this);
    count_event_object(+1);
  }

  ~DescriptorSource() override {
    {
      std::lock_guard lock(object->mutex);
      std::erase(object->sources, this);
    }
    file_descriptor_release(object);
    count_event_object(-1);
  }

  int watched_descriptor() override {
    const bool armed = object->valid.load(std::memory_order_acquire) &&
                       (object->enabled.load(std::memory_order_acquire) & kFileDescriptorReadCallBack) != 0;
    return armed ? object->descriptor : -1;
  }

  void descriptor_readable() override {
    if (!object->valid.load(std::memory_order_acquire)) return;
    const unsigned long fired = object->enabled.fetch_and(~kFileDescriptorReadCallBack, std::memory_order_acq_rel) &
                                kFileDescriptorReadCallBack;
    if (fired != 0) object->callout(object, fired, object->info);
  }

  FileDescriptorObject* const object;
};

namespace {

std::vector<DescriptorSource*> sources_of(FileDescriptorObject* object) {
  std::lock_guard lock(object->mutex);
  return retain_each(object->sources);
}

}  // namespace
}  // namespace sim

void file_descriptor_release(FileDescriptorObject* object) {
  if (!sim::drop_reference(object)) return;
  // Deallocation invalidates, as for every CF object that can be invalidated.
  file_descriptor_invalidate(object);
  delete object;
  sim::count_event_object(-1);
}

FileDescriptor file_descriptor_create(int descriptor, bool close_on_invalidate, FileDescriptorCallout callout,
                                      void* info) {
  if (sim::world().with_state([](const sim::World::State& s) { return s.faults.fd_object; })) return FileDescriptor();
  auto* object = new FileDescriptorObject;
  object->descriptor = descriptor;
  object->close_on_invalidate = close_on_invalidate;
  object->callout = callout;
  object->info = info;
  sim::count_event_object(+1);
  return FileDescriptor(object);
}

RunLoopSource file_descriptor_create_run_loop_source(FileDescriptorObject* object, long) {
  if (!object->valid.load(std::memory_order_acquire)) return RunLoopSource();
  if (sim::world().with_state([](const sim::World::State& s) { return s.faults.fd_source; })) return RunLoopSource();
  return RunLoopSource(new sim::DescriptorSource(object));
}

void file_descriptor_enable_callbacks(FileDescriptorObject* object, unsigned long callback_types) {
  object->enabled.fetch_or(callback_types, std::memory_order_acq_rel);
  // A run loop already waiting looks at its descriptors again.
  for (auto* source : sim::sources_of(object)) {
    for (auto& loop : sim::run_loops_serving(source)) sim::run_loop_perform(loop.get(), [] {});
    run_loop_source_release(source);
  }
}

void file_descriptor_invalidate(FileDescriptorObject* object) {
  if (!object->valid.exchange(false, std::memory_order_acq_rel)) return;
  // An invalidated source leaves every run loop it was added to.
  for (auto* source : sim::sources_of(object)) {
    for (auto& loop : sim::run_loops_serving(source)) {
      run_loop_remove_source(loop.get(), source, RunLoopMode::Default);
      run_loop_remove_source(loop.get(), source, RunLoopMode::Common);
    }
    run_loop_source_release(source);
  }
  if (object->close_on_invalidate) ::close(object->descriptor);
}

}  // namespace gorvath_kelvo::platform
