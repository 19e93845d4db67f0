#pragma once

// Mach: the host port, its CPU load statistics and port rights.

#include "platform/apple/declarations/mode.h"

#if GK_MACOS_HEADERS == GK_MACOS_FROM_SDK
#include <mach/mach.h>
#elif GK_MACOS_HEADERS == GK_MACOS_FROM_DARWIN_HEADERS
// <mach/mach.h> needs headers that Mach's interface generator makes, which the Darwin header
// set lacks; these are the parts of it that declare what the backend uses.
#include <mach/host_info.h>
#include <mach/kern_return.h>
#include <mach/mach_init.h>
#include <mach/mach_types.h>
#include <mach/machine.h>
#else
extern "C" {

typedef unsigned int natural_t;
typedef int integer_t;
#if GK_MACOS_ARM64
typedef int boolean_t;
#else
typedef unsigned int boolean_t;
#endif
typedef int kern_return_t;
typedef natural_t mach_port_name_t;
typedef mach_port_name_t mach_port_t;
typedef mach_port_t host_t;
typedef mach_port_t ipc_space_t;
typedef natural_t mach_msg_type_number_t;
typedef integer_t host_flavor_t;
typedef integer_t* host_info_t;

#define KERN_SUCCESS 0

#define CPU_STATE_MAX 4
#define CPU_STATE_USER 0
#define CPU_STATE_SYSTEM 1
#define CPU_STATE_IDLE 2
#define CPU_STATE_NICE 3

/// The host_statistics flavor of host_cpu_load_info.
#define HOST_CPU_LOAD_INFO 3

/// Ticks spent in each CPU state since boot, summed over the processors (32 bits: they wrap).
struct host_cpu_load_info {
  natural_t cpu_ticks[CPU_STATE_MAX];
};
typedef struct host_cpu_load_info host_cpu_load_info_data_t;

/// The size of host_cpu_load_info in integer_t units, the count host_statistics expects.
#define HOST_CPU_LOAD_INFO_COUNT ((mach_msg_type_number_t)(sizeof(host_cpu_load_info_data_t) / sizeof(integer_t)))

/// The task's own port name, set up before main; not a right to deallocate.
/// Apple gives no version for it: it is in every macOS the program runs on.
extern mach_port_t mach_task_self_;
#define mach_task_self() mach_task_self_

/// mach_host_self: a send right to the host port, which the caller deallocates.
/// Apple gives no version for it: it is in every macOS the program runs on.
mach_port_t mach_host_self(void);

}  // extern "C"
#endif

#if GK_MACOS_HEADERS != GK_MACOS_FROM_SDK
extern "C" {

/// host_statistics: fills `host_info_out` with the flavor's statistics; `*host_info_outCnt`
/// is the buffer's size in integer_t units on entry and the number written on return.
/// https://developer.apple.com/documentation/kernel/1502546-host_statistics
/// Apple gives no version for it: it is in every macOS the program runs on.
kern_return_t host_statistics(host_t host_priv, host_flavor_t flavor, host_info_t host_info_out,
                              mach_msg_type_number_t* host_info_outCnt);

/// mach_port_deallocate: gives back one user reference to the right named in the task.
/// https://developer.apple.com/documentation/kernel/1578777-mach_port_deallocate
/// Apple gives no version for it: it is in every macOS the program runs on.
kern_return_t mach_port_deallocate(ipc_space_t task, mach_port_name_t name);

}  // extern "C"
#endif
