#pragma once

// The CPU load sampler: how busy the machine has been since the last reading.

#include <optional>

#include "platform/host.h"

namespace gorvath_kelvo::cpu {

/// Measures how busy the whole machine is from the host's cumulative CPU tick counters,
/// keeping only the previous reading. Main thread only; it keeps no locks.
class Sampler {
 public:
  /// `previous` empty; takes a send right to the host port (mach_host_self).
  Sampler();
  /// Gives the host port back (mach_port_deallocate).
  ~Sampler();
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;

  /// The share of non-idle ticks since the previous reading, in percent (0 to 100), or
  /// none: after a failed reading, when there was no usable previous reading, when a
  /// counter wrapped around, or when no tick elapsed. Every successful reading becomes
  /// the base of the next one; a failed reading leaves no base.
  std::optional<double> read();

  /// Forgets the previous reading, so that the next reading gives none (sleep and wake).
  void reset();

  /// The counters of the last successful reading (user, system, idle, nice), or none.
  const std::optional<platform::CpuTicks>& previous() const { return previous_; }

 private:
  std::optional<platform::CpuTicks> previous_;
  platform::MachPortName host_;
};

}  // namespace gorvath_kelvo::cpu
