#pragma once

#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// An autorelease pool for the lifetime of the object (@autoreleasepool).
class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

 private:
  void* pool_;
};

/// The application object (NSApplication).
struct ApplicationObject;
/// Drops one strong reference to the application object.
void application_release(ApplicationObject* application);
using Application = Owned<ApplicationObject, application_release>;

/// NSApplication sharedApplication: the shared application object, created if needed; the
/// handle holds a strong reference. Main thread only.
Application shared_application();

/// +[NSScreen screensHaveSeparateSpaces]: the "Displays have separate Spaces" setting.
bool screens_have_separate_spaces();

/// A running application (NSRunningApplication).
struct RunningApplicationObject;
/// Drops one strong reference.
void running_application_release(RunningApplicationObject* application);
using RunningApplication = Owned<RunningApplicationObject, running_application_release>;

/// NSRunningApplication runningApplicationsWithBundleIdentifier:, in the system's order;
/// possibly none. Call inside an AutoreleasePool.
std::vector<RunningApplication> running_applications_with_bundle_identifier(
    std::string_view bundle_identifier);

/// processIdentifier of a running application.
ProcessId running_application_process_identifier(const RunningApplicationObject* application);

/// isTerminated of a running application.
bool running_application_is_terminated(const RunningApplicationObject* application);

}  // namespace gorvath_kelvo::platform
