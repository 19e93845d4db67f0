#include <gtest/gtest.h>
#include <png.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "horse/images.h"

namespace gorvath_kelvo::horse {
namespace {

constexpr int kSide = 48;

struct Header {
  unsigned width = 0;
  unsigned height = 0;
  int bit_depth = 0;
  int colour_type = 0;
};

// The IHDR fields exactly as stored: the decoder below converts formats, so it cannot tell
// an RGBA file from a palette or grey one.
std::optional<Header> read_header(std::span<const unsigned char> png) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
    return std::nullopt;
  }
  auto be32 = [&](std::size_t at) {
    return unsigned{png[at]} << 24 | unsigned{png[at + 1]} << 16 | unsigned{png[at + 2]} << 8 | unsigned{png[at + 3]};
  };
  return Header{be32(16), be32(20), png[24], png[25]};
}

std::optional<std::vector<unsigned char>> decode_rgba(std::span<const unsigned char> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  if (image.width != kSide || image.height != kSide ||
      !png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return rgba;
}

TEST(EmbeddedImages, AreSeventeenFrames) { EXPECT_EQ(embedded_images().size(), 17u); }

TEST(EmbeddedImages, EachIsABlackSilhouetteOnTransparent48PixelRgba) {
  const auto& images = embedded_images();
  for (std::size_t position = 0; position < images.size(); ++position) {
    SCOPED_TRACE("image position " + std::to_string(position));
    const std::optional<Header> header = read_header(images[position]);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->width, 48u);
    EXPECT_EQ(header->height, 48u);
    EXPECT_EQ(header->bit_depth, 8);
    EXPECT_EQ(header->colour_type, PNG_COLOR_TYPE_RGB_ALPHA);

    const std::optional<std::vector<unsigned char>> rgba = decode_rgba(images[position]);
    ASSERT_TRUE(rgba.has_value());
    int coloured = 0;
    double coverage = 0;
    for (std::size_t i = 0; i < rgba->size(); i += 4) {
      const unsigned char alpha = (*rgba)[i + 3];
      if (alpha > 0 && ((*rgba)[i] | (*rgba)[i + 1] | (*rgba)[i + 2]) != 0) ++coloured;
      coverage += alpha / 255.0;
    }
    EXPECT_EQ(coloured, 0) << "pixels that are visible and not black";
    // A horse that fills the canvas covers about a fifth of it; far less is a stray mark or an
    // empty frame, far more a filled background.
    EXPECT_GT(coverage, 0.12 * kSide * kSide);
    EXPECT_LT(coverage, 0.40 * kSide * kSide);
    for (const int corner : {0, kSide - 1, kSide * (kSide - 1), kSide * kSide - 1}) {
      EXPECT_EQ((*rgba)[corner * 4 + 3], 0) << "corner pixel " << corner;
    }
  }
}

// Every frame is drawn for its own moment of the stride; a repeated image means a file was
// duplicated or a cycle collapsed.
TEST(EmbeddedImages, NoTwoFramesAreAlike) {
  std::vector<std::vector<unsigned char>> decoded;
  for (const auto& png : embedded_images()) {
    std::optional<std::vector<unsigned char>> rgba = decode_rgba(png);
    ASSERT_TRUE(rgba.has_value());
    decoded.push_back(std::move(*rgba));
  }
  for (std::size_t a = 0; a < decoded.size(); ++a) {
    for (std::size_t b = a + 1; b < decoded.size(); ++b) {
      EXPECT_TRUE(decoded[a] != decoded[b]) << "positions " << a << " and " << b << " are the same";
    }
  }
}

}  // namespace
}  // namespace gorvath_kelvo::horse
