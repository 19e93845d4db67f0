#pragma once

// Exclusive access: a value that one handler at a time touches.

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace gorvath_kelvo::menu {

/// A value that one handler at a time touches, for the whole of the handler. Taking it
/// while it is taken already is a programming error (accesses never nest): the process
/// ends at once with a message rather than let two handlers interleave on one state.
/// For a single thread; the menu's state lives on the main thread.
template <class T>
class Exclusive {
 public:
  /// The value while it is taken; given back when the access goes.
  class Access {
   public:
    Access(Access&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    Access& operator=(Access&&) = delete;
    ~Access() {
      if (owner_ != nullptr) owner_->taken_ = false;
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Exclusive;
    explicit Access(Exclusive* owner) : owner_(owner) {}
    Exclusive* owner_;
  };

  Exclusive() = default;
  Exclusive(const Exclusive&) = delete;
  Exclusive& operator=(const Exclusive&) = delete;

  /// Takes the value; aborts the process when it is taken already.
  Access take() {
    if (taken_) {
      std::fputs("gorvath-kelvo: exclusive access taken while already held\n", stderr);
      std::abort();
    }
    taken_ = true;
    return Access(this);
  }

  /// Whether an access is out now.
  bool taken() const { return taken_; }

 private:
  T value_{};
  bool taken_ = false;
};

}  // namespace gorvath_kelvo::menu
