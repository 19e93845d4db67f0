#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
  // The program ignores SIGPIPE for the whole process; tests that drive sockets see the
  // same behaviour.
  std::signal(SIGPIPE, SIG_IGN);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
