#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// The replaced operator new has no other place to record into than the thread's own state:
// a per-thread running total that every guard reads. Constant-initialised, so it is usable
// before any static constructor has run.
thread_local std::size_t allocations_on_thread = 0;

void* allocate(std::size_t size) {
  ++allocations_on_thread;
  // Operator new must give a distinct pointer even for zero bytes.
  if (size == 0) {
    size = 1;
  }
  for (;;) {
    if (void* p = std::malloc(size)) {
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      throw std::bad_alloc();
    }
    handler();
  }
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  ++allocations_on_thread;
  if (size == 0) {
    size = 1;
  }
  std::size_t align = static_cast<std::size_t>(alignment);
  // posix_memalign needs a multiple of sizeof(void*); aligned_alloc would also need the size
  // to be a multiple of the alignment, which AddressSanitizer enforces.
  if (align < sizeof(void*)) {
    align = sizeof(void*);
  }
  for (;;) {
    void* p = nullptr;
    if (posix_memalign(&p, align, size) == 0) {
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) {
      throw std::bad_alloc();
    }
    handler();
  }
}

template <class Allocate>
void* allocate_nothrow(Allocate allocate_or_throw) noexcept {
  try {
    return allocate_or_throw();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

namespace gorvath_kelvo::test_support {

AllocationCounter::AllocationCounter() : start_(allocations_on_thread) {}

std::size_t AllocationCounter::count() const { return allocations_on_thread - start_; }

}  // namespace gorvath_kelvo::test_support

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow([size] { return allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow([size] { return allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_nothrow([=] { return allocate_aligned(size, alignment); });
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_nothrow([=] { return allocate_aligned(size, alignment); });
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
