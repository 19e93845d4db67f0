#pragma once

// Reading the simulated desktop's input files (scenarios, logs) by one rule: regular files
// only, up to a stated size, never waiting on a FIFO or reading a device without end.

#include <cstddef>
#include <string>

#include "base/result.h"

namespace gorvath_kelvo::platform::sim {

/// The whole content of the regular file at `path`, which may hold at most `limit` bytes
/// (a whole number of MiB). Refused before anything is read: a directory ("is a directory"), anything else
/// that is not a regular file, such as a device or a FIFO ("not a regular file", and a
/// FIFO is never waited on), and a larger file ("larger than N MiB"); a file that grows
/// past the limit while it is read is refused too. A file that cannot be opened or read
/// gives "cannot be read: " and the system's reason.
Result<std::string> read_regular_file(const std::string& path, std::size_t limit);

}  // namespace gorvath_kelvo::platform::sim
