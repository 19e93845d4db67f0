#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/posix/shared.h"

namespace gorvath_kelvo::platform::posix {
namespace {

TEST(PipeCloseOnExec, SetsTheFlagsAskedForOnBothEnds) {
  struct Row {
    const char* name;
    bool non_blocking;
  };
  for (const Row row : {Row{"blocking", false}, Row{"non-blocking", true}}) {
    SCOPED_TRACE(row.name);
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe_close_on_exec(ends, row.non_blocking), 0);
    for (int end : ends) {
      EXPECT_EQ(fcntl(end, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      EXPECT_EQ((fcntl(end, F_GETFL) & O_NONBLOCK) != 0, row.non_blocking);
    }
    // The ends are one pipe: what is written to the second is read from the first.
    char byte = 'k';
    ASSERT_EQ(write(ends[1], &byte, 1), 1);
    byte = 0;
    ASSERT_EQ(read(ends[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'k');
    if (row.non_blocking) {
      EXPECT_EQ(read(ends[0], &byte, 1), -1) << "an empty non-blocking pipe does not wait";
    }
    close(ends[0]);
    close(ends[1]);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::platform::posix
