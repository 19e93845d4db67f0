#pragma once

// The simulation's process-wide tables, in one form: made on first use and never destroyed,
// as the system's own are, so that a thread still running while the process ends never
// finds one torn down.

#include <mutex>
#include <vector>

#include "platform/sim/world/references.h"

namespace gorvath_kelvo::platform::sim {

/// The one instance of `T` for the life of the process: one per type, so `T` is a type of
/// the caller's own (a plain `std::mutex` would be shared with every other such caller).
template <class T>
T& immortal() {
  static T* instance = new T;
  return *instance;
}

/// The objects of one kind, in the order they joined or an order of the owner's choosing.
/// Whether the list holds a reference to each is its owner's choice; a list that holds none
/// (each object joins when it is made and leaves when it goes) hands out references through
/// `retain_each`.
template <class Object>
struct Registry {
  std::mutex mutex;
  std::vector<Object*> objects;

  /// The listed objects that `keep` accepts (all of them without one), each retained.
  template <class... Keep>
  [[nodiscard]] std::vector<Object*> retain_each(Keep... keep) {
    std::lock_guard lock(mutex);
    return sim::retain_each(objects, keep...);
  }
};

}  // namespace gorvath_kelvo::platform::sim
