#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <new>
#include <thread>
#include <vector>

namespace gorvath_kelvo::test_support {
namespace {

TEST(AllocationCounter, CountsEveryFormOfOperatorNew) {
  AllocationCounter counter;
  // Explicit calls, which the compiler may not elide as it may a new-expression.
  ::operator delete(::operator new(16));
  ::operator delete[](::operator new[](16));
  ::operator delete (::operator new (64, std::align_val_t{64}), std::align_val_t{64});
  ::operator delete(::operator new(0, std::nothrow));
  EXPECT_EQ(counter.count(), 4u);
}

// Lets the compiler assume the memory is read, so that it keeps an allocation it could
// otherwise leave out (clang does for a vector nothing reads).
void keep(const void* memory) { asm volatile("" : : "g"(memory) : "memory"); }

TEST(AllocationCounter, CountsLibraryAllocationsAndNests) {
  AllocationCounter outer;
  std::vector<int> numbers;
  numbers.reserve(100);
  keep(numbers.data());
  {
    AllocationCounter inner;
    EXPECT_EQ(inner.count(), 0u);
    std::vector<int> more(numbers.capacity() + 1);
    keep(more.data());
    EXPECT_EQ(inner.count(), 1u);
  }
  EXPECT_EQ(outer.count(), 2u);
}

TEST(AllocationCounter, IgnoresOtherThreads) {
  std::latch counting(1);
  std::atomic<void*> made{nullptr};
  std::thread other([&] {
    counting.wait();
    made = ::operator new(32);
  });

  AllocationCounter counter;
  counting.count_down();
  other.join();
  const std::size_t allocations = counter.count();

  ::operator delete(made.load());
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace gorvath_kelvo::test_support
