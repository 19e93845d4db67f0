#include "main/main.h"

#include <csignal>

#include "main/report.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo {

namespace {

constexpr std::string_view kUsage = "usage: gorvath-kelvo [move|lock DISPLAY_ID]";

Status command_line_face() {
  auto facts = command_line::report();
  if (!facts) return fail(facts.error());
  auto arguments = platform::process_arguments();
  if (arguments.size() > 1) return fail(std::string(kUsage));
  return {};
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
