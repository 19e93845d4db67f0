#pragma once

// The drawing module: the pictures' code with Cairo and Pango behind it, built as a shared
// module that the simulated desktop loads only when it is asked for pictures, so that a
// program without pictures never loads those libraries.

#include <string>

#include "base/result.h"
#include "platform/sim/pictures/scene.h"

namespace gorvath_kelvo::platform::sim::pictures {

/// What the module offers, found under `kModuleEntry` with dlsym.
struct ModuleEntry {
  /// draw.h's `write_picture`.
  Status (*write_picture)(const Scene& scene, const std::string& path);
};

inline constexpr const char* kModuleEntry = "gorvath_kelvo_pictures";

}  // namespace gorvath_kelvo::platform::sim::pictures
