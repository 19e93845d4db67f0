// gk_macos_tests: the Apple backend against the running system, read-only (ctest -L macos runs
// it one group at a time). With no argument it runs every group; with names, those groups;
// --list prints the names. It prints the table of what it checked, and exits 0 when every row
// passed, 1 when one failed, 2 for an unknown group.

#include <cstdio>
#include <string_view>
#include <vector>

#include "macos/checks.h"
#include "macos/report.h"

namespace gorvath_kelvo::platform::macos_tests {

std::span<const Group> groups() {
  static constexpr Group kGroups[] = {
    {"system", "The system: displays, the Dock's preferences, trust, CPU ticks, the process", system_facts},
    {"runtime", "The Objective-C runtime: a class made at run time, weak references, nil", runtime_classes},
    {"run-loop", "The main run loop: a timer's block", main_run_loop},
    {"taps", "Trust, posting events, and where the hold's event tap can go", event_permissions},
    {"messages", "The message table (objc_bridge.h) against the running system's classes", message_table},
    {"methods", "The methods the program adds to its class against the protocols it adopts", added_methods},
    {"symbols", "Every function and variable of the declarations, in the library they name", declared_symbols},
#if GK_MACOS_SDK
    {"constants", "AppKit's and Foundation's constants against the SDK's", appkit_constants},
#endif
  };
  return kGroups;
}

}  // namespace gorvath_kelvo::platform::macos_tests

int main(int argc, char** argv) {
  using gorvath_kelvo::platform::macos_tests::Group;
  using gorvath_kelvo::platform::macos_tests::groups;
  using gorvath_kelvo::platform::macos_tests::Report;

  std::vector<const Group*> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--list") {
      for (const Group& group : groups()) std::printf("%s\n", group.name);
      return 0;
    }
    const Group* found = nullptr;
    for (const Group& group : groups()) {
      if (name == group.name) found = &group;
    }
    if (found == nullptr) {
      std::fprintf(stderr, "gk_macos_tests: no group \"%s\" (--list names them)\n", argv[i]);
      return 2;
    }
    chosen.push_back(found);
  }
  if (chosen.empty()) {
    for (const Group& group : groups()) chosen.push_back(&group);
  }

  Report report;
  for (const Group* group : chosen) {
    report.group(group->title);
    group->run(report);
  }
  std::fputs(report.markdown().c_str(), stdout);
  return report.failures() == 0 ? 0 : 1;
}
