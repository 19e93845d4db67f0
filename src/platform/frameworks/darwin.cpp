// Darwin below the frameworks: the threads' calls of its C library, Mach's host and port
// calls, and libdispatch's main queue and process sources, over the simulated desktop.

#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dispatch.h"
#include "platform/frameworks/objects.h"
#include "platform/host.h"
#include "platform/posix.h"
#include "platform/sim/world/world.h"

using namespace gorvath_kelvo;
using namespace gorvath_kelvo::frameworks;

namespace {

// Payload of a dispatch source object: the platform source handle, plus the context and finalizer
// that the program sets through dispatch_set_context and dispatch_set_finalizer_f.
struct DispatchSource : Payload {
  static constexpr const char* kKind = "dispatch_source_t";
  // The handle is reset first, so the platform source is gone before the finalizer receives the
  // context. This runs when root_dealloc drops the payload after the last dispatch_release.
  ~DispatchSource() override {
    handle.reset();
    if (finalizer != nullptr) finalizer(context);
  }
  platform::DispatchSource handle;
  void* context = nullptr;
  void (*finalizer)(void*) = nullptr;
};

// Set by start_darwin; dispatch_source_create hands its objects this class, so start_darwin must
// run before any source is made.
Class dispatch_source_class = nullptr;

// The kernel's names: QOS_CLASS_USER_INTERACTIVE, HOST_CPU_LOAD_INFO, DISPATCH_PROC_EXIT.
inline constexpr unsigned kUserInteractive = 0x21;
inline constexpr int kHostCpuLoadInfo = 3;
inline constexpr unsigned long kProcExit = 0x80000000UL;

// A refusal the scenario asks of the C library: the errno it gives, or none.
std::optional<int> refusal(std::optional<int> platform::sim::Faults::*which) {
  // Reads the chosen Faults member under the world's state access. For example,
  // &Faults::socketpair yields that call's errno, or nothing when the scenario lets it succeed.
  return platform::sim::world().with_state([which](const platform::sim::World::State& s) { return s.faults.*which; });
}

}  // namespace

extern "C" {

// The C library's calls that a scenario can make fail, as on the simulated desktop: the
// program is linked with --wrap for each, so that its calls (and only its) come here first.
int __wrap_socketpair(int domain, int type, int protocol, int sv[2]) {
  // The failure is reported as the C library does: errno is set and the call returns -1.
  if (const auto error = refusal(&platform::sim::Faults::socketpair)) {
    errno = *error;
    return -1;
  }
  return ::socketpair(domain, type, protocol, sv);
}

// Installing a handler fails; setting a signal to be ignored or to its default does not.
int __wrap_sigaction(int signum, const struct sigaction* act, struct sigaction* oldact) {
  // Only installing a real handler consults the fault. A null act, which only queries the old
  // action, always passes through.
  if (act != nullptr && act->sa_handler != SIG_IGN && act->sa_handler != SIG_DFL) {
    if (const auto error = refusal(&platform::sim::Faults::signal)) {
      errno = *error;
      return -1;
    }
  }
  return ::sigaction(signum, act, oldact);
}

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  // pthread_create reports failure through its return value rather than errno, so the scenario's
  // error number is returned directly.
  if (const auto error = refusal(&platform::sim::Faults::thread)) return *error;
  return ::pthread_create(thread, attr, start, arg);
}

// The main queue and the process source type are objects whose addresses name them.
struct dispatch_object_s {
  int unused;
};
// Only the address of this object matters: dispatch_sync_f and dispatch_source_create compare
// queue arguments against it. Its contents are never read.
dispatch_object_s _dispatch_main_q{};
extern const dispatch_object_s _dispatch_source_type_proc{};
// The task name that mach_port_deallocate requires as its first argument.
unsigned mach_task_self_ = 0x103;

int pthread_main_np(void) { return on_main_thread() ? 1 : 0; }

int pthread_set_qos_class_self_np(unsigned qos_class, int relative_priority) {
  // Only the user-interactive class is modelled. Any other class ends the program through
  // rule_broken rather than being approximated.
  if (qos_class != kUserInteractive)
    rule_broken("pthread_set_qos_class_self_np: a class the double does not model: " + std::to_string(qos_class));
  // The accepted relative priorities run from -15 to 0 inclusive.
  if (relative_priority > 0 || relative_priority < -15) {
    rule_broken("pthread_set_qos_class_self_np: relative priority out of range: " + std::to_string(relative_priority));
  }
  return platform::set_qos_class_self(platform::QosClass::UserInteractive);
}

int _NSGetExecutablePath(char* buf, std::uint32_t* bufsize) {
  const auto path = platform::executable_path();
  if (!path) return -1;
  // The size needed counts the terminating NUL. For a 10-character path, 11 bytes are needed; with
  // *bufsize 8, *bufsize becomes 11, -1 is returned, and buf is left untouched.
  if (path->size() + 1 > *bufsize) {
    *bufsize = static_cast<std::uint32_t>(path->size() + 1);
    return -1;
  }
  std::memcpy(buf, path->c_str(), path->size() + 1);
  return 0;
}

unsigned mach_host_self(void) { return platform::mach_host_self(); }

// The count is in/out: it carries the caller's capacity in and the platform's count back. It is
// written back whether or not the call succeeded, but the ticks are copied only on success.
int host_statistics(unsigned host, int flavor, int* host_info_out, unsigned* host_info_outCnt) {
  if (flavor != kHostCpuLoadInfo)
    rule_broken("host_statistics: a flavor the double does not model: " + std::to_string(flavor));
  platform::CpuTicks ticks{};
  std::uint32_t count = *host_info_outCnt;
  const int result = platform::host_statistics_cpu_load(host, ticks, count);
  if (result == 0) std::memcpy(host_info_out, ticks.data(), sizeof ticks);
  *host_info_outCnt = count;
  return result;
}

int mach_port_deallocate(unsigned task, unsigned name) {
  if (task != mach_task_self_) rule_broken("mach_port_deallocate: not this task's space");
  return platform::mach_port_deallocate(name);
}

void dispatch_sync_f(void* queue, void* context, void (*work)(void*)) {
  if (queue != &_dispatch_main_q) rule_broken("dispatch_sync_f: only the main queue is modelled");
  platform::dispatch_sync_main_f(context, work);
}

void* dispatch_source_create(const void* type, std::uintptr_t handle, unsigned long mask, void* queue) {
  // All three must match at once: the process type, the exit mask and the main queue.
  if (type != &_dispatch_source_type_proc || mask != kProcExit || queue != &_dispatch_main_q) {
    rule_broken("dispatch_source_create: only process-exit sources on the main queue are modelled");
  }
  platform::DispatchSource source =
      platform::dispatch_source_create_process_exit(static_cast<platform::ProcessId>(handle));
  // When the platform cannot create the source, null is returned and no object is made.
  if (!source) return nullptr;
  auto payload = std::make_unique<DispatchSource>();
  payload->handle = std::move(source);
  // The caller owns the new object's single reference and gives it up with dispatch_release.
  return make_object(dispatch_source_class, 0, std::move(payload));
}

void dispatch_set_context(void* object, void* context) {
  payload_as<DispatchSource>(object, "dispatch_set_context").context = context;
}

void* dispatch_get_context(void* object) { return payload_as<DispatchSource>(object, "dispatch_get_context").context; }

void dispatch_set_finalizer_f(void* object, void (*finalizer)(void*)) {
  payload_as<DispatchSource>(object, "dispatch_set_finalizer_f").finalizer = finalizer;
}

void dispatch_source_set_event_handler_f(void* source, void (*handler)(void*)) {
  auto& held = payload_as<DispatchSource>(source, "dispatch_source_set_event_handler_f");
  const id object = static_cast<id>(source);
  // The closure captures the object rather than the payload, and looks the payload up on each
  // event. It therefore passes the context current at that moment, and a source already
  // deallocated is caught by payload_as.
  platform::dispatch_source_set_event_handler(held.handle.get(), [object, handler] {
    handler(payload_as<DispatchSource>(object, "the dispatch source's handler").context);
  });
}

void dispatch_activate(void* object) {
  platform::dispatch_activate(payload_as<DispatchSource>(object, "dispatch_activate").handle.get());
}

void dispatch_source_cancel(void* source) {
  platform::dispatch_source_cancel(payload_as<DispatchSource>(source, "dispatch_source_cancel").handle.get());
}

void dispatch_release(void* object) { release(static_cast<id>(object), "dispatch_release"); }

}  // extern "C"

namespace gorvath_kelvo::frameworks {
void start_darwin() { dispatch_source_class = define_class("OS_dispatch_source", root_class()); }
}  // namespace gorvath_kelvo::frameworks
