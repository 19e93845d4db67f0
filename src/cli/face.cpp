#include "cli/face.h"

#include "cli/commands.h"
#include "cli/report.h"
#include "platform/appkit.h"

namespace gorvath_kelvo::cli {

Status run(std::span<const std::string> arguments) {
  // No application framework runs here to drain what the system autoreleases.
  platform::AutoreleasePool pool;
  auto desktop = report();
  if (!desktop) return fail(desktop.error());
  return run_arguments(*desktop, arguments);
}

}  // namespace gorvath_kelvo::cli
