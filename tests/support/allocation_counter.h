#pragma once

#include <cstddef>

namespace gorvath_kelvo::test_support {

/// Counts the allocations made through the global operator new family (every form: plain,
/// array, aligned, nothrow) on the current thread while it is alive. Allocations on other
/// threads are not counted. Guards may nest; each counts from its own construction.
///
/// Linking tests/support/allocation_counter.cpp into a binary replaces that binary's global
/// operator new and delete; they forward to malloc and free.
class AllocationCounter {
 public:
  AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  /// Allocations on this thread since construction.
  std::size_t count() const;

 private:
  std::size_t start_;
};

}  // namespace gorvath_kelvo::test_support
