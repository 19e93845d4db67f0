// AppKit and Foundation classes over the simulated desktop: what the command line asks of
// them (screens, running applications), and the frameworks' exported constants.

#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/frameworks/objects.h"
#include "platform/frameworks/values.h"

using namespace gorvath_kelvo;
using namespace gorvath_kelvo::frameworks;

extern "C" {
// Foundation and AppKit constants: strings (their values are Apple's names for them) and
// the font weights (CGFloat).
const void* NSDefaultRunLoopMode = nullptr;
const void* NSRunLoopCommonModes = nullptr;
const void* NSApplicationDidChangeScreenParametersNotification = nullptr;
const void* NSWorkspaceWillSleepNotification = nullptr;
const void* NSWorkspaceDidWakeNotification = nullptr;
extern const CGFloat NSFontWeightRegular = 0.0;
extern const CGFloat NSFontWeightMedium = 0.23;
extern const CGFloat NSFontWeightSemibold = 0.3;
extern const CGFloat NSFontWeightBold = 0.4;
}

namespace {

inline constexpr char kApplicationKind[] = "NSRunningApplication";
using Application = Held<platform::RunningApplication, kApplicationKind>;

struct Classes {
  Class screen = nullptr;
  Class running_application = nullptr;
} classes;

id constant_string(const char* text) {
  return make_shared_object(value_classes().string, std::make_unique<Text>(text));
}

BOOL screens_have_separate_spaces(id, SEL) { return platform::screens_have_separate_spaces() ? 1 : 0; }

// A new array each time, autoreleased (a convenience method's result): the caller needs a pool.
id running_applications_with_bundle_identifier(id, SEL, id bundle_identifier) {
  const std::string& identifier =
      text_of(bundle_identifier, "+[NSRunningApplication runningApplicationsWithBundleIdentifier:]");
  std::vector<id> items;
  // The simulation's own pool: its objects are this array's, which our pool holds.
  const platform::AutoreleasePool simulation_pool;
  for (auto& application : platform::running_applications_with_bundle_identifier(identifier)) {
    items.push_back(make_object(classes.running_application, 0, std::make_unique<Application>(std::move(application))));
  }
  const id array = make_array(items);
  for (id item : items) release(item, "+[NSRunningApplication runningApplicationsWithBundleIdentifier:]");
  return autorelease(array);
}

int process_identifier(id self, SEL) {
  return platform::running_application_process_identifier(
      payload_as<Application>(self, "-[NSRunningApplication processIdentifier]").handle.get());
}

BOOL is_terminated(id self, SEL) {
  return platform::running_application_is_terminated(
             payload_as<Application>(self, "-[NSRunningApplication isTerminated]").handle.get())
             ? 1
             : 0;
}

}  // namespace

namespace gorvath_kelvo::frameworks {
void start_appkit() {
  const Class root = root_class();
  classes.screen = define_class("NSScreen", root);
  main_thread_only(classes.screen);
  define_class_method(classes.screen, "screensHaveSeparateSpaces", reinterpret_cast<IMP>(&screens_have_separate_spaces),
                      "c16@0:8");
  classes.running_application = define_class("NSRunningApplication", root);
  define_class_method(classes.running_application, "runningApplicationsWithBundleIdentifier:",
                      reinterpret_cast<IMP>(&running_applications_with_bundle_identifier), "@24@0:8@16");
  define_method(classes.running_application, "processIdentifier", reinterpret_cast<IMP>(&process_identifier),
                "i16@0:8");
  define_method(classes.running_application, "isTerminated", reinterpret_cast<IMP>(&is_terminated), "c16@0:8");

  NSDefaultRunLoopMode = constant_string("kCFRunLoopDefaultMode");
  NSRunLoopCommonModes = constant_string("kCFRunLoopCommonModes");
  NSApplicationDidChangeScreenParametersNotification =
      constant_string("NSApplicationDidChangeScreenParametersNotification");
  NSWorkspaceWillSleepNotification = constant_string("NSWorkspaceWillSleepNotification");
  NSWorkspaceDidWakeNotification = constant_string("NSWorkspaceDidWakeNotification");
}
}  // namespace gorvath_kelvo::frameworks
