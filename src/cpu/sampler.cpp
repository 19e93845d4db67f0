/*
 * Computes machine load from two successive readings of the host's cumulative tick counters. Each
 * successful read stores its counters as the base for the next, and the load is the non-idle share
 * of the summed per-state deltas. A failed read or `reset` clears the base, so the following
 * successful read only sets a new base and gives no load.
 */
#include "cpu/sampler.h"

#include <cstdint>
#include <utility>

namespace gorvath_kelvo::cpu {

namespace {

constexpr platform::KernReturn kKernSuccess = 0;
constexpr std::uint32_t kHostCpuLoadInfoCount = 4;
constexpr std::size_t kIdle = 2;

}  // namespace

Sampler::Sampler() : host_(platform::mach_host_self()) {}

Sampler::~Sampler() { platform::mach_port_deallocate(host_); }

std::optional<double> Sampler::read() {
  platform::CpuTicks now{};
  std::uint32_t count = kHostCpuLoadInfoCount;
  if (platform::host_statistics_cpu_load(host_, now, count) != kKernSuccess || count != kHostCpuLoadInfoCount) {
    previous_.reset();
    return std::nullopt;
  }
  // Every successful reading is the next base, even one that gives no load itself.
  const auto before = std::exchange(previous_, now);
  if (!before) return std::nullopt;

  std::uint64_t total = 0;
  std::uint64_t idle = 0;
  for (std::size_t state = 0; state < now.size(); ++state) {
    // A wrapped counter spoils this interval only.
    if (now[state] < (*before)[state]) return std::nullopt;
    // Each delta fits 32 bits and is summed into 64, so the total cannot overflow. For example,
    // deltas 60, 20, 100, 20 give total 200 and idle 100, so busy is 100, which is 50 percent.
    const std::uint32_t delta = now[state] - (*before)[state];
    total += delta;
    if (state == kIdle) idle = delta;
  }
  if (total == 0) return std::nullopt;
  const std::uint64_t busy = total - idle;
  return static_cast<double>(busy) * 100.0 / static_cast<double>(total);
}

void Sampler::reset() { previous_.reset(); }

}  // namespace gorvath_kelvo::cpu
