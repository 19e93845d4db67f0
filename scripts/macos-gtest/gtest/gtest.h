#pragma once

// The GoogleTest macros src/platform/apple/macos_test.cpp uses, reduced to what makes the
// file compile: scripts/check-macos.sh compiles the Mac tests for macOS targets with this
// header, since no GoogleTest headers for Darwin exist here. Nothing is run or linked; each
// assertion keeps its condition and its message so that both are type-checked.

namespace gk_gtest_standin {

struct Message {
  template <class T>
  Message& operator<<(const T&) {
    return *this;
  }
};

// `return Fatal() = Message() << ...;` leaves the test function, as a fatal assertion does.
struct Fatal {
  void operator=(const Message&) const {}
};

}  // namespace gk_gtest_standin

#define TEST(suite, name) [[maybe_unused]] static void suite##_##name##_Test()

#define GK_GTEST_STANDIN_CHECK(condition, on_failure) \
  switch (0)                                          \
  case 0:                                             \
  default:                                            \
    if (condition) {                                  \
    } else                                            \
      on_failure ::gk_gtest_standin::Message()
#define GK_GTEST_STANDIN_EXPECT(condition) GK_GTEST_STANDIN_CHECK(condition, )
#define GK_GTEST_STANDIN_ASSERT(condition) GK_GTEST_STANDIN_CHECK(condition, return ::gk_gtest_standin::Fatal() =)

#define EXPECT_TRUE(condition) GK_GTEST_STANDIN_EXPECT(static_cast<bool>(condition))
#define EXPECT_FALSE(condition) GK_GTEST_STANDIN_EXPECT(!static_cast<bool>(condition))
#define EXPECT_EQ(a, b) GK_GTEST_STANDIN_EXPECT((a) == (b))
#define EXPECT_NE(a, b) GK_GTEST_STANDIN_EXPECT((a) != (b))
#define EXPECT_GT(a, b) GK_GTEST_STANDIN_EXPECT((a) > (b))
#define EXPECT_GE(a, b) GK_GTEST_STANDIN_EXPECT((a) >= (b))
#define ASSERT_TRUE(condition) GK_GTEST_STANDIN_ASSERT(static_cast<bool>(condition))
#define ASSERT_FALSE(condition) GK_GTEST_STANDIN_ASSERT(!static_cast<bool>(condition))
#define ASSERT_EQ(a, b) GK_GTEST_STANDIN_ASSERT((a) == (b))
#define ASSERT_NE(a, b) GK_GTEST_STANDIN_ASSERT((a) != (b))
#define ASSERT_GT(a, b) GK_GTEST_STANDIN_ASSERT((a) > (b))
