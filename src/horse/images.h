#pragma once

// The horse's frames, the PNG files embedded at build time.

#include <span>
#include <vector>

namespace gorvath_kelvo::horse {

/// The PNG files of src/horse/resources, embedded at build time, in file-name order:
/// position 0 the standing horse, 1 to 8 the trot, 9 to 16 the gallop.
const std::vector<std::span<const unsigned char>>& embedded_images();

}  // namespace gorvath_kelvo::horse
