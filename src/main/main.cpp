#include "main/main.h"

#include <csignal>
#include <vector>

#include "cli/face.h"
#include "main/mode.h"
#include "menu/application.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo {

Status menu_bar_face() {
  // The application framework may only be driven from the main thread.
  if (!platform::is_main_thread()) return fail(kMainThreadRequired);
  menu::run();
  return {};
}

Status main(std::span<const std::string> arguments) {
  if (select_face() == Face::MenuBar) return menu_bar_face();
  return cli::run(arguments);
}

int run_process(int argc, char** argv) {
  // A closed standard output, or a file past the file size limit (ulimit -f), must show up as
  // a write error, not end the process.
  platform::ignore_signal(SIGPIPE);
  platform::ignore_signal(SIGXFSZ);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  auto outcome = main(arguments);
  if (outcome) return 0;
  text::print_error("Error: " + text::quoted(outcome.error()) + "\n");
  return 1;
}

}  // namespace gorvath_kelvo
