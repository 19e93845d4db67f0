#pragma once

// Platform: Mach host statistics (the CPU tick counters).

#include <array>
#include <cstdint>

namespace gorvath_kelvo::platform {

/// A Mach port name (mach_port_t).
using MachPortName = std::uint32_t;
/// A kernel return code (kern_return_t); 0 is KERN_SUCCESS.
using KernReturn = std::int32_t;

/// The host's cumulative CPU ticks per state, summed over all processors, in the order
/// CPU_STATE_USER, CPU_STATE_SYSTEM, CPU_STATE_IDLE, CPU_STATE_NICE. 32-bit: they wrap.
using CpuTicks = std::array<std::uint32_t, 4>;

/// mach_host_self: a send right to the host port, owned by the caller.
MachPortName mach_host_self();

/// host_statistics(host, HOST_CPU_LOAD_INFO, ticks, count): `count` is the capacity in
/// 32-bit words on entry (4) and the number written on return.
KernReturn host_statistics_cpu_load(MachPortName host, CpuTicks& ticks, std::uint32_t& count);

/// mach_port_deallocate(mach_task_self(), port).
KernReturn mach_port_deallocate(MachPortName port);

}  // namespace gorvath_kelvo::platform
