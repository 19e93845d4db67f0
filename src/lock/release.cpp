#include "lock/release.h"

#include "platform/posix.h"

namespace gorvath_kelvo::lock {

namespace {

// The lowest number a handler's duplicate may take: 0, 1 and 2 stay the standard streams'.
constexpr int kFirstDuplicate = 3;

}  // namespace

std::expected<ReleaseWatch, ReleaseWatch::Refusal> ReleaseWatch::begin(int descriptor,
                                                                       platform::FileDescriptorCallout callout,
                                                                       void* info, platform::RunLoopMode mode) {
  ReleaseWatch watch;
  watch.run_loop_ = platform::run_loop_get_current();
  watch.mode_ = mode;
  watch.object_ = platform::file_descriptor_create(descriptor, false, callout, info);
  if (!watch.object_) return std::unexpected(Refusal::NoObject);
  watch.source_ = platform::file_descriptor_create_run_loop_source(watch.object_.get(), 0);
  // Going, `watch` releases the object again.
  if (!watch.source_) return std::unexpected(Refusal::NoSource);
  platform::run_loop_add_source(watch.run_loop_, watch.source_.get(), mode);
  platform::file_descriptor_enable_callbacks(watch.object_.get(), platform::kFileDescriptorReadCallBack);
  return watch;
}

void ReleaseWatch::end() {
  if (!object_) return;
  if (source_) platform::run_loop_remove_source(run_loop_, source_.get(), mode_);
  platform::file_descriptor_invalidate(object_.get());
  source_.reset();
  object_.reset();
}

SignalWriters add_signal_byte_writers(std::span<const int> signal_numbers, int descriptor) {
  SignalWriters writers;
  for (const int signal_number : signal_numbers) {
    auto copy = platform::duplicate_close_on_exec(descriptor, kFirstDuplicate);
    writers.error = copy ? platform::add_signal_byte_writer(signal_number, *copy) : copy.error();
    if (writers.error != 0) return writers;
    ++writers.installed;
  }
  return writers;
}

}  // namespace gorvath_kelvo::lock
