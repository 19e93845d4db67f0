#include "main/main.h"

#include <csignal>

#include "main/commands.h"
#include "main/report.h"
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

Status main() { return command_line_face(); }

int run_process() {
  // A closed standard output must show up as a write error, not end the process.
  platform::ignore_signal(SIGPIPE);
  auto outcome = main();
  if (outcome) return 0;
  text::print_error("Error: " + text::quoted(outcome.error()) + "\n");
  return 1;
}

}  // namespace gorvath_kelvo
