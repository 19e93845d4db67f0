#include "main/main.h"

#include <csignal>

#include "main/commands.h"
#include "main/mode.h"
#include "main/report.h"
#include "menu/application.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo {

namespace {

Status command_line_face() {
  auto facts = command_line::report();
  if (!facts) return fail(facts.error());
  const auto arguments = platform::process_arguments();
  return command_line::run_arguments(*facts, std::span(arguments).subspan(arguments.empty() ? 0 : 1));
}

}  // namespace

Status menu_bar_face() {
  // The application framework may only be driven from the main thread.
  if (!platform::is_main_thread()) return fail("main thread required");
  menu::run();
  return {};
}

Status main() {
  if (command_line::select_face() == command_line::Face::MenuBar) return menu_bar_face();
  return command_line_face();
}

int run_process() {
  // A closed standard output must show up as a write error, not end the process.
  platform::ignore_signal(SIGPIPE);
  auto outcome = main();
  if (outcome) return 0;
  text::print_error("Error: " + text::quoted(outcome.error()) + "\n");
  return 1;
}

}  // namespace gorvath_kelvo
