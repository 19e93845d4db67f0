#include "platform/display.h"

#include <algorithm>

#include "platform/sim/core_foundation.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct DisplayModeObject {
  std::uint64_t width = 0;
  std::uint64_t pixel_width = 0;
};

namespace {

using sim::world;

}  // namespace

CGError get_active_display_list(std::uint32_t capacity, DisplayId* ids, std::uint32_t* count) {
  return world().with_state([&](const sim::World::State& state) -> CGError {
    if (state.faults.display_list) return *state.faults.display_list;
    const auto total = static_cast<std::uint32_t>(state.displays.size());
    if (ids == nullptr) {
      *count = total;
      return 0;
    }
    const std::uint32_t written = std::min(capacity, total);
    for (std::uint32_t i = 0; i < written; ++i) ids[i] = state.displays[i].id;
    *count = written;
    return 0;
  });
}

Rect display_bounds(DisplayId display) {
  return world().with_state([&](const sim::World::State& state) {
    const auto* d = sim::display_with_id(state.displays, display);
    return d != nullptr ? d->bounds : Rect{};
  });
}

void display_mode_release(DisplayModeObject* mode) { delete mode; }

DisplayMode display_copy_display_mode(DisplayId display) {
  return world().with_state([&](const sim::World::State& state) {
    const auto* d = sim::display_with_id(state.displays, display);
    if (d == nullptr || !d->mode) return DisplayMode();
    return DisplayMode(new DisplayModeObject{d->mode->first, d->mode->second});
  });
}

std::uint64_t display_mode_get_width(const DisplayModeObject* mode) { return mode->width; }
std::uint64_t display_mode_get_pixel_width(const DisplayModeObject* mode) { return mode->pixel_width; }

std::uint32_t display_is_builtin(DisplayId display) {
  return world().with_state([&](const sim::World::State& state) {
    const auto* d = sim::display_with_id(state.displays, display);
    return d != nullptr && d->builtin ? 1u : 0u;
  });
}

std::uint32_t display_is_in_mirror_set(DisplayId display) {
  // A display mirrors when another active display names the same mirror set.
  return world().with_state([&](const sim::World::State& state) {
    const auto* d = sim::display_with_id(state.displays, display);
    if (d == nullptr || !d->mirror) return 0u;
    for (const auto& other : state.displays) {
      if (&other != d && other.mirror == d->mirror) return 1u;
    }
    return 0u;
  });
}

CFRef display_create_uuid_from_display_id(DisplayId display) {
  return world().with_state([&](const sim::World::State& state) {
    const auto* d = sim::display_with_id(state.displays, display);
    if (d == nullptr || !d->uuid) return CFRef();
    return sim::make_uuid(*d->uuid);
  });
}

std::array<std::uint8_t, 16> cf_uuid_get_uuid_bytes(const CFObject* uuid) { return std::get<sim::Uuid>(uuid->value); }

}  // namespace gorvath_kelvo::platform
