#pragma once

// Platform: sole ownership of a system object, given back by its release function.

#include <utility>

namespace gorvath_kelvo::platform {

/// Sole ownership of a system object that is given back with `Release`. Modules release
/// objects explicitly (`reset`) where the order matters; the destructor is the safety net.
template <class T, void (*Release)(T*)>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T* object) : object_(object) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~Owned() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  /// Hands the reference on to a new owner; afterwards the handle is empty.
  T* release() { return std::exchange(object_, nullptr); }

  /// Gives the object back now; afterwards the handle is empty.
  void reset() {
    if (object_ != nullptr) Release(std::exchange(object_, nullptr));
  }

 private:
  T* object_ = nullptr;
};

}  // namespace gorvath_kelvo::platform
