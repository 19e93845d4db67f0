#pragma once

// What releases a hold: a descriptor watched on a run loop, whose readability is the request,
// and the signals that write into such a descriptor.

#include <expected>
#include <span>

#include "platform/run_loop.h"

namespace gorvath_kelvo::lock {

/// A descriptor watched for reading on the calling thread's run loop: its callout runs on that
/// thread, once per enabling, when the descriptor is readable (data or end of file).
class ReleaseWatch {
 public:
  /// Why a watch could not begin: the system gave no descriptor object, or no run-loop source
  /// for it (whatever was made is released).
  enum class Refusal { NoObject, NoSource };

  /// Makes the descriptor object for `descriptor` (which stays the caller's) with `callout`
  /// and `info` (which must outlive the watch), its run-loop source, adds the source to the
  /// calling thread's run loop in `mode` and enables the read callout.
  static std::expected<ReleaseWatch, Refusal> begin(int descriptor, platform::FileDescriptorCallout callout, void* info,
                                                    platform::RunLoopMode mode);

  ReleaseWatch(ReleaseWatch&& other) noexcept = default;
  ReleaseWatch& operator=(ReleaseWatch&&) = delete;
  ReleaseWatch(const ReleaseWatch&) = delete;
  ReleaseWatch& operator=(const ReleaseWatch&) = delete;
  ~ReleaseWatch() { end(); }

  /// Takes the source out of the run loop, invalidates the object and releases both. Later
  /// calls do nothing.
  void end();

 private:
  ReleaseWatch() = default;

  platform::RunLoopObject* run_loop_ = nullptr;
  platform::RunLoopMode mode_ = platform::RunLoopMode::Default;
  platform::FileDescriptor object_;
  platform::RunLoopSource source_;
};

/// Has each of `signal_numbers`, in order, write a byte into `descriptor` when it arrives,
/// after the handlers already there: through a duplicate of it, above the standard
/// descriptors and closed on exec, that the handler keeps for the life of the process. Stops
/// at the first duplicate or handler the system refuses. Gives how many were installed and,
/// when one was refused, its errno (0 otherwise).
struct SignalWriters {
  int installed = 0;
  int error = 0;
};
SignalWriters add_signal_byte_writers(std::span<const int> signal_numbers, int descriptor);

}  // namespace gorvath_kelvo::lock
