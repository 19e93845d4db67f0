// The simulated desktop's log file (GORVATH_KELVO_SIM_LOG) where it cannot simply be
// written: a device or a file that fills up, a FIFO with and without a reader.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "support/process.h"

namespace gorvath_kelvo {
namespace {

using testing::Finished;
using testing::run_program;

// Every line of the text is a whole log event, the last one ended by its newline.
void expect_whole_events(const std::string& text) {
  EXPECT_TRUE(text.empty() || text.ends_with('\n')) << "cut in a line: " << text.substr(text.rfind('\n') + 1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(testing::Json::parse(line)["event"].get<std::string>().empty());
  }
}

TEST(Log, ALogThatCannotBeWrittenWholeEndsTheRunWithStatusTwo) {
  struct Row {
    const char* name;
    std::string log;
    bool one_block_files;
    std::string reason;
  };
  const Row rows[] = {
      {"a full device", "/dev/full", false, "No space left on device"},
      // A file that fills up part way through a line.
      {"a file at its size limit", testing::scratch_path("log.jsonl"), true, "File too large"},
  };
  bool full_device_left_out = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.log == "/dev/full" && !testing::has_full_device()) {
      full_device_left_out = true;
      continue;
    }
    const testing::RunOptions options{.environment = {{"GORVATH_KELVO_SIM_LOG", row.log}},
                                      .one_block_files = row.one_block_files};
    // A move logs every pointer event of its pushes: far more than 512 bytes.
    const Finished run = run_program(GK_PROGRAM, {"move", "2"}, options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "gorvath-kelvo: log \"" + row.log + "\": " + row.reason + "\n");
    EXPECT_TRUE(testing::one_clean_line(run.err)) << run.err;
    if (row.log.starts_with("/dev/")) continue;
    // What the log holds is whole lines, which a reader of the log can take as they are.
    const std::string written = testing::read_file(row.log);
    EXPECT_FALSE(written.empty());
    expect_whole_events(written);
    ::unlink(row.log.c_str());
  }
  if (full_device_left_out) GTEST_SKIP() << testing::kNoFullDevice;
}

TEST(Log, AFifoIsTakenOnlyWhileItHasAReader) {
  // A name that needs the quoted form.
  const std::string fifo = testing::scratch_path("live\nlog");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // Without a reader the program refuses it at once rather than waiting for one.
  const Finished refused =
      run_program(GK_PROGRAM, {"move", "2"},
                  {.environment = {{"GORVATH_KELVO_SIM_LOG", fifo}}, .timeout = std::chrono::seconds(10)});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  std::string quoted = fifo;
  quoted.replace(quoted.find('\n'), 1, "\\n");
  EXPECT_EQ(refused.err, "gorvath-kelvo: log \"" + quoted + "\": a FIFO with no reader\n");
  EXPECT_TRUE(testing::one_clean_line(refused.err)) << refused.err;

  // With one, the run's events arrive there as it goes (a move's log fits in the FIFO's
  // buffer, so the reader may take it all at the end).
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const Finished run = run_program(GK_PROGRAM, {"move", "2"}, {.environment = {{"GORVATH_KELVO_SIM_LOG", fifo}}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string arrived;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
    arrived.append(buffer, static_cast<std::size_t>(got));
  ::close(reader);
  EXPECT_NE(arrived.find("\"event\":\"dock\""), std::string::npos) << arrived;
  expect_whole_events(arrived);
  ::unlink(fifo.c_str());
}

}  // namespace
}  // namespace gorvath_kelvo
