#pragma once

// PNG reading for the simulated desktop, its pictures and their tools: one decoder for
// images the program hands over, pictures written to disk and the horse's frame files.

#include <optional>
#include <span>
#include <vector>

namespace gorvath_kelvo::platform::sim {

/// Pixels as 8-bit RGBA, row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

/// The pixels of PNG data in memory; none when it is not a readable PNG.
std::optional<Pixels> decode_png(std::span<const unsigned char> bytes);

/// The pixels of the PNG file at `path`; none when it cannot be read as one.
std::optional<Pixels> read_png(const char* path);

}  // namespace gorvath_kelvo::platform::sim
