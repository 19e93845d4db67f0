#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/posix.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform {
namespace {

using gorvath_kelvo::testing::install_world;
using namespace std::chrono_literals;

std::atomic<int> earlier_handler_calls{0};
extern "C" void earlier_handler(int) { earlier_handler_calls.fetch_add(1); }

// Signal dispositions outlive a test: these use SIGUSR2 and SIGWINCH, which nothing else
// in the suite touches.
TEST(Signals, FlagsAndBytesChainAfterTheHandlersBefore) {
  install_world("{}");
  struct sigaction earlier {};
  earlier.sa_handler = earlier_handler;
  sigemptyset(&earlier.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR2, &earlier, nullptr), 0);

  auto first = std::make_shared<std::atomic<bool>>(false);
  auto second = std::make_shared<std::atomic<bool>>(false);
  ASSERT_EQ(add_signal_flag(SIGUSR2, first), 0);
  ASSERT_EQ(add_signal_flag(SIGUSR2, second), 0);
  auto pair = socket_pair();
  ASSERT_TRUE(pair.has_value());
  auto copy = duplicate_close_on_exec(pair->second.get(), 100);
  ASSERT_TRUE(copy.has_value());
  const int duplicate = copy->get();
  EXPECT_GE(duplicate, 100);
  EXPECT_NE(::fcntl(duplicate, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(add_signal_byte_writer(SIGUSR2, *copy), 0);
  EXPECT_FALSE(*copy) << "the handler owns it now";
  EXPECT_NE(::fcntl(duplicate, F_GETFL) & O_NONBLOCK, 0);

  ASSERT_EQ(::raise(SIGUSR2), 0);
  EXPECT_TRUE(first->load());
  EXPECT_TRUE(second->load());
  EXPECT_EQ(earlier_handler_calls.load(), 1);
  char byte;
  EXPECT_EQ(::recv(pair->first.get(), &byte, 1, MSG_DONTWAIT), 1);
  pair->first.reset();
  pair->second.reset();
  // The handler keeps its duplicate; writing into a closed pair must not harm the process.
  ASSERT_EQ(::raise(SIGUSR2), 0);
  EXPECT_EQ(earlier_handler_calls.load(), 2);
}

TEST(Signals, ARefusedRegistrationChangesNothing) {
  install_world(R"({"faults": {"signal": 22}})");
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGWINCH, nullptr, &before), 0);
  EXPECT_EQ(add_signal_flag(SIGWINCH, std::make_shared<std::atomic<bool>>(false)), 22);
  auto pair = socket_pair();
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(add_signal_byte_writer(SIGWINCH, pair->first), 22);
  EXPECT_TRUE(pair->first) << "a refused descriptor stays the caller's";
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGWINCH, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(Sockets, PairsShutdownAndFaults) {
  install_world("{}");
  auto pair = socket_pair();
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(set_close_on_exec(pair->first.get()), 0);
  EXPECT_NE(::fcntl(pair->first.get(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(shutdown_write(pair->second.get()), 0);
  char byte;
  EXPECT_EQ(::read(pair->first.get(), &byte, 1), 0);
  EXPECT_EQ(close_descriptor(pair->first.release()), 0);

  install_world(R"({"faults": {"socketpair": 24}})");
  auto refused = socket_pair();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), 24);
}

TEST(Threads, RunNamedWithTheirStackAndJoin) {
  install_world("{}");
  std::string name;
  std::size_t stack = 0;
  auto thread = thread_create("Dock pin", 2 << 20, [&] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
#if defined(__APPLE__)
    stack = pthread_get_stacksize_np(pthread_self());
#elif defined(__linux__)
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
#else
#error "written for Linux and macOS only"
#endif
  });
  ASSERT_TRUE(thread.has_value());
  thread_join(*thread);
  EXPECT_FALSE(*thread);
  EXPECT_EQ(name, "Dock pin");
  EXPECT_GE(stack, std::size_t{2} << 20);

  install_world(R"({"faults": {"thread": 11}})");
  bool ran = false;
  auto refused = thread_create("x", 1 << 20, [&] { ran = true; });
  EXPECT_EQ(refused.error(), 11);
  EXPECT_FALSE(ran);
}

TEST(Clock, SleepsOnTheWorldsClock) {
  auto& world = install_world("{}");
  world.use_virtual_clock();
  const auto before = monotonic_now();
  sleep_for(30ms);
  EXPECT_EQ(monotonic_now() - before, 30ms);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
