#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/appkit.h"
#include "support/process.h"

int main(int argc, char** argv) {
  // The program ignores SIGPIPE for the whole process; tests that drive sockets see the
  // same behaviour.
  std::signal(SIGPIPE, SIG_IGN);
  // A sanitizer's runtime starts a thread of its own when the process makes its first
  // thread; made here, it is there before any test counts the process's threads.
  std::thread([] {}).join();
  testing::InitGoogleTest(&argc, argv);
  // The in-process tests call the program's handlers on the main thread the way the
  // framework's event handling does, inside a pool; runs of the built program, whose standard
  // error the tests read, are where a pool missing from the program shows.
  gorvath_kelvo::platform::AutoreleasePool pool;
  const int status = RUN_ALL_TESTS();
  gorvath_kelvo::testing::end_scratch(status == 0);
  return status;
}
