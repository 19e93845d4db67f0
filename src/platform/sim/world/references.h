#pragma once

// Reference counting of the simulation's system objects, the one way all of them do it: an
// object carries `std::atomic<long> references`, 1 when it is made for its first owner.

#include <atomic>
#include <vector>

namespace gorvath_kelvo::platform::sim {

/// One more reference (a retain). The caller holds one already, so the object cannot go.
template <class Object>
void add_reference(Object* object) {
  object->references.fetch_add(1, std::memory_order_relaxed);
}

/// One reference fewer (a release): true when it was the last, and the caller destroys the
/// object. Everything done through the other references happens before.
template <class Object>
[[nodiscard]] bool drop_reference(Object* object) {
  return object->references.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

/// A reference taken through a weak list (a registry that does not own what it lists),
/// unless the last one is already gone and the object is being destroyed.
template <class Object>
[[nodiscard]] bool try_retain(Object* object) {
  long count = object->references.load(std::memory_order_relaxed);
  while (count > 0 && !object->references.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) {
  }
  return count > 0;
}

/// Those of a weak list that `keep` accepts, each with a reference taken by `try_retain`
/// (those already going are left out). The caller holds the list's lock, and releases each
/// one when done with it.
template <class Object, class Keep>
[[nodiscard]] std::vector<Object*> retain_each(const std::vector<Object*>& list, Keep keep) {
  std::vector<Object*> out;
  for (auto* object : list) {
    if (keep(*object) && try_retain(object)) out.push_back(object);
  }
  return out;
}

template <class Object>
[[nodiscard]] std::vector<Object*> retain_each(const std::vector<Object*>& list) {
  return retain_each(list, [](const Object&) { return true; });
}

}  // namespace gorvath_kelvo::platform::sim
