#include "platform/sim/readers/png.h"

#include <png.h>

namespace gorvath_kelvo::platform::sim {

namespace {

// Finishes a read that `png_image_begin_read_*` returned `begun` for.
std::optional<Pixels> finish(png_image& png, int begun) {
  if (begun == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  Pixels pixels;
  pixels.rgba.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  pixels.width = static_cast<int>(png.width);
  pixels.height = static_cast<int>(png.height);
  return pixels;
}

}  // namespace

std::optional<Pixels> decode_png(std::span<const unsigned char> bytes) {
  if (bytes.empty()) return std::nullopt;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  return finish(png, png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()));
}

std::optional<Pixels> read_png(const char* path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  return finish(png, png_image_begin_read_from_file(&png, path));
}

}  // namespace gorvath_kelvo::platform::sim
