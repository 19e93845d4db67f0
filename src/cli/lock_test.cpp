#include "cli/lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "layout/active_displays.h"
#include "support/capture.h"
#include "support/sim.h"

namespace gorvath_kelvo::cli {
namespace {

using gorvath_kelvo::testing::CapturedOutput;
using gorvath_kelvo::testing::install_world;
using layout::Edge;

TEST(Hold, AReleaseSignalBeforeItsHandlersReleasesAtOnce) {
  // The command line's hold after a SIGUSR1 that came once the move had ended, before the
  // hold's byte writers were in place: the flag it set stands for its byte.
  install_world(R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true},
                                 {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
                    "pointer": [700, 500], "dock": {"display": 2}})");
  const auto all = layout::screens_from_ids(*layout::active_display_ids());
  std::atomic<bool> stop{false};
  std::atomic<bool> signalled{true};
  // Should the hold wait for a signal instead, one comes after seconds, so the test ends.
  std::atomic<bool> ended{false};
  std::atomic<bool> waited{false};
  std::thread watchdog([&] {
    if (testing::eventually([&] { return ended.load(); })) return;
    waited = true;
    ::kill(::getpid(), SIGUSR1);
  });
  CapturedOutput out;
  const Outcome result = lock_display(all, 2, Edge::Bottom, stop, signalled);
  ended = true;
  watchdog.join();
  EXPECT_FALSE(waited.load()) << "the hold waited for a signal already given";
  EXPECT_EQ(result, Outcome::success()) << result.text;
  EXPECT_EQ(out.text(), "Locked display 2. Release with kill -USR1 " + std::to_string(::getpid()) +
                            " or Ctrl+C.\nReleased display 2\n");
}

}  // namespace
}  // namespace gorvath_kelvo::cli
