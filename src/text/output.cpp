/*
 * Writes text to file descriptors 1 and 2 through platform::write_all; only standard output turns
 * a nonzero error number into a failed Status.
 */
#include "text/output.h"

#include <string>

#include "platform/posix.h"
#include "text/render.h"

namespace gorvath_kelvo::text {

Status print(std::string_view text) {
  if (int error = platform::write_all(1, text); error != 0) {
    return fail("cannot write to standard output: " + os_error(error));
  }
  return {};
}

// The cast to void drops the Status from print, so a failed write is never reported.
void say(std::string_view line) { static_cast<void>(print(line)); }

void print_error(std::string_view text) { platform::write_all(2, text); }

}  // namespace gorvath_kelvo::text
