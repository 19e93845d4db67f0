#include <gtest/gtest.h>

#include <csignal>
#include <thread>

int main(int argc, char** argv) {
  // The program ignores SIGPIPE for the whole process; tests that drive sockets see the
  // same behaviour.
  std::signal(SIGPIPE, SIG_IGN);
  // A sanitizer's runtime starts a thread of its own when the process makes its first
  // thread; made here, it is there before any test counts the process's threads.
  std::thread([] {}).join();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
