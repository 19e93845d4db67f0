#include "platform/host.h"

#include "platform/apple/macos.h"

namespace gorvath_kelvo::platform {

MachPortName mach_host_self() { return ::mach_host_self(); }

KernReturn host_statistics_cpu_load(MachPortName host, CpuTicks& ticks, std::uint32_t& count) {
  static_assert(sizeof(CpuTicks) == sizeof(host_cpu_load_info_data_t), "the ticks are host_cpu_load_info's");
  mach_msg_type_number_t words = count;
  const kern_return_t result =
      ::host_statistics(host, HOST_CPU_LOAD_INFO, reinterpret_cast<host_info_t>(ticks.data()), &words);
  count = words;
  return result;
}

KernReturn mach_port_deallocate(MachPortName port) { return ::mach_port_deallocate(mach_task_self(), port); }

}  // namespace gorvath_kelvo::platform
