/*
 * Finds the running Dock as the first application listed for its bundle identifier, then derives
 * its process id while refusing a terminated Dock or a non-positive id.
 */
#include "dock/process.h"

#include <utility>

namespace gorvath_kelvo::dock {

std::optional<platform::RunningApplication> dock_process() {
  // The pool drains objects autoreleased by the lookup when the function returns.
  platform::AutoreleasePool pool;
  auto applications = platform::running_applications_with_bundle_identifier(kDockBundle);
  if (applications.empty()) return std::nullopt;
  return std::move(applications.front());
}

std::optional<platform::ProcessId> dock_pid() {
  const auto dock = dock_process();
  if (!dock || platform::running_application_is_terminated(dock->get())) return std::nullopt;
  const platform::ProcessId pid = platform::running_application_process_identifier(dock->get());
  if (pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace gorvath_kelvo::dock
