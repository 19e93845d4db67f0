// The application icon: the artwork tools/horse draws into src/horse/icon, and the icon family
// (.icns) the build makes from it into the bundle, which Info.plist names.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/process.h"

namespace gorvath_kelvo {
namespace {

const std::string kContents = std::string(GK_BUNDLE) + "/Contents";
const std::string kArtwork = std::string(GK_SOURCE_DIR) + "/src/horse/icon";
constexpr int kArtworkPixels[] = {16, 32, 64, 128, 256, 512, 1024};

std::uint32_t be32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct Image {
  int width = 0;
  int height = 0;
  int colour_type = -1;  // as stored in the file's header
  std::vector<unsigned char> rgba;
};

// A PNG's pixels as 8-bit RGBA, with its size; nothing when libpng cannot read it.
struct Rgba {
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> bytes;
};

std::optional<Rgba> png_rgba(std::string_view data) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  Rgba out{png.width, png.height, std::vector<unsigned char>(PNG_IMAGE_SIZE(png))};
  // It frees what begin took, whether it reads or not.
  if (!png_image_finish_read(&png, nullptr, out.bytes.data(), 0, nullptr)) return std::nullopt;
  return out;
}

std::optional<Image> read_png(const std::string& path) {
  const std::string file = testing::read_file(path);
  if (file.size() < 33 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  std::optional<Rgba> pixels = png_rgba(file);
  if (!pixels) return std::nullopt;
  return Image{static_cast<int>(be32(file, 16)), static_cast<int>(be32(file, 20)), static_cast<unsigned char>(file[25]),
               std::move(pixels->bytes)};
}

// What the bundle's Info.plist gives as CFBundleIconFile, with the extension the system adds
// when it is left out; empty when it names none.
std::string icon_file_name() {
  const std::string plist = testing::read_file(kContents + "/Info.plist");
  static const std::regex kEntry(R"(<key>CFBundleIconFile</key>\s*<string>([^<]*)</string>)");
  std::smatch match;
  if (!std::regex_search(plist, match, kEntry)) return "";
  std::string name = match[1];
  if (!name.empty() && std::filesystem::path(name).extension().empty()) name += ".icns";
  return name;
}

struct Element {
  std::string type;
  std::string_view data;
};

// An icon family: 'icns' and the file's length, then elements, each a type, its length
// (header included) and its data. Nothing when the lengths do not add up to the file exactly.
std::optional<std::vector<Element>> read_family(std::string_view file) {
  if (file.size() < 8 || file.substr(0, 4) != "icns" || be32(file, 4) != file.size()) return std::nullopt;
  std::vector<Element> elements;
  for (std::size_t at = 8; at < file.size();) {
    if (file.size() - at < 8) return std::nullopt;
    const std::uint32_t length = be32(file, at + 4);
    if (length < 8 || length > file.size() - at) return std::nullopt;
    elements.push_back({std::string(file.substr(at, 4)), file.substr(at + 8, length - 8)});
    at += length;
  }
  return elements;
}

// The images' pixel sizes by element type, for the types png2icns and iconutil write; the
// masks, the table of contents and the like are not listed.
int pixels_of(const std::string& type) {
  static const std::map<std::string, int> kPixels{{"is32", 16},  {"icp4", 16},  {"ic04", 16},  {"il32", 32},
                                                  {"icp5", 32},  {"ic05", 32},  {"ic11", 32},  {"icp6", 64},
                                                  {"ic12", 64},  {"it32", 128}, {"ic07", 128}, {"ic08", 256},
                                                  {"ic13", 256}, {"ic09", 512}, {"ic14", 512}, {"ic10", 1024}};
  const auto found = kPixels.find(type);
  return found == kPixels.end() ? 0 : found->second;
}

// The width and height an element's data gives itself, when it is a PNG or JPEG 2000 stream
// (the other kinds have theirs from the type alone).
std::optional<std::pair<int, int>> stated_size(std::string_view data) {
  if (data.size() >= 24 && data.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
    return std::pair{static_cast<int>(be32(data, 16)), static_cast<int>(be32(data, 20))};
  }
  // JPEG 2000: the image header box, 'ihdr', gives the height, then the width.
  if (data.size() >= 12 && data.substr(4, 4) == "jP  ") {
    const std::size_t header = data.find("ihdr");
    if (header != std::string_view::npos && header + 12 <= data.size()) {
      return std::pair{static_cast<int>(be32(data, header + 8)), static_cast<int>(be32(data, header + 4))};
    }
  }
  return std::nullopt;
}

// The committed artwork: each size a PNG of its own, RGBA, the tile opaque in the middle with
// the dark horse on it and the canvas transparent at the corners, outside the tile.
TEST(ApplicationIcon, TheArtworkIsEachSizeOfTheTileWithTheHorse) {
  for (const int pixels : kArtworkPixels) {
    const std::string path = kArtwork + "/icon_" + std::to_string(pixels) + ".png";
    SCOPED_TRACE(path);
    const std::optional<Image> image = read_png(path);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, pixels);
    EXPECT_EQ(image->height, pixels);
    EXPECT_EQ(image->colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(pixels) * pixels * 4);
    auto at = [&](int x, int y) { return &image->rgba[(static_cast<std::size_t>(y) * pixels + x) * 4]; };
    for (const auto& [x, y] : {std::pair{0, 0}, {pixels - 1, 0}, {0, pixels - 1}, {pixels - 1, pixels - 1}}) {
      EXPECT_EQ(at(x, y)[3], 0) << "corner " << x << ", " << y;
    }
    int opaque = 0, dark = 0;
    for (int y = 0; y < pixels; ++y) {
      for (int x = 0; x < pixels; ++x) {
        const unsigned char* p = at(x, y);
        if (p[3] != 255) continue;
        ++opaque;
        if (p[0] + p[1] + p[2] < 3 * 96) ++dark;
      }
    }
    // The tile covers about three fifths of the canvas, the horse about a seventh of the tile.
    EXPECT_GT(opaque, 0.45 * pixels * pixels);
    EXPECT_LT(opaque, 0.70 * pixels * pixels);
    EXPECT_GT(dark, opaque / 10) << "the horse is missing or too small";
    EXPECT_LT(dark, opaque / 4) << "the horse is too large, or the tile dark";
  }
}

TEST(ApplicationIcon, InfoPlistNamesAnIconFamilyInResources) {
  const std::string name = icon_file_name();
  ASSERT_FALSE(name.empty()) << "Info.plist gives no CFBundleIconFile";
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  EXPECT_EQ(std::filesystem::path(name).extension(), ".icns") << name;
  const std::string file = testing::read_file(kContents + "/Resources/" + name);
  ASSERT_FALSE(file.empty()) << "no " << kContents << "/Resources/" << name;
  EXPECT_TRUE(read_family(file).has_value()) << name << " is not an icon family";
}

// Each size of the artwork, but the one png2icns cannot take (64 pixels, which the system then
// scales from a larger image), each image of the size its type stands for.
TEST(ApplicationIcon, TheFamilyHoldsEverySizeOfTheArtwork) {
  const std::string file = testing::read_file(kContents + "/Resources/" + icon_file_name());
  const std::optional<std::vector<Element>> elements = read_family(file);
  ASSERT_TRUE(elements.has_value());
  std::set<int> sizes;
  for (const Element& element : *elements) {
    const int pixels = pixels_of(element.type);
    if (pixels == 0) continue;
    sizes.insert(pixels);
    if (const auto stated = stated_size(element.data)) {
      EXPECT_EQ(*stated, std::pair(pixels, pixels)) << element.type;
    }
  }
#ifdef __APPLE__
  const std::set<int> expected(std::begin(kArtworkPixels), std::end(kArtworkPixels));
#else
  const std::set<int> expected{16, 32, 128, 256, 512, 1024};
#endif
  EXPECT_EQ(sizes, expected);
}

// An element's image as RGBA, only the channels the element holds filled in.
struct Channels {
  std::vector<unsigned char> rgba;
  bool colour = false;
  bool alpha = false;
};

// The run-length coding of the icon family's small images: a byte below 0x80 is followed by
// that many plus one literal bytes, any other byte by one byte repeated that many minus 125
// times. `channels` channels are coded one after the other, each of n × n bytes.
bool decode_runs(std::string_view data, int n, const std::vector<int>& channels, std::vector<unsigned char>& rgba) {
  const std::size_t plane = static_cast<std::size_t>(n) * n;
  std::size_t at = 0;
  for (const int channel : channels) {
    for (std::size_t filled = 0; filled < plane;) {
      if (at >= data.size()) return false;
      const auto code = static_cast<unsigned char>(data[at++]);
      const std::size_t count = code < 0x80 ? code + 1u : code - 125u;
      if (filled + count > plane || at + (code < 0x80 ? count : 1) > data.size()) return false;
      for (std::size_t i = 0; i < count; ++i) {
        rgba[(filled + i) * 4 + channel] = static_cast<unsigned char>(data[code < 0x80 ? at + i : at]);
      }
      at += code < 0x80 ? count : 1;
      filled += count;
    }
  }
  return at == data.size();
}

// Nothing when the element is not one of the kinds below, or is not well formed.
std::optional<Channels> decode(const std::string& type, std::string_view data, int n) {
  Channels out{std::vector<unsigned char>(static_cast<std::size_t>(n) * n * 4), false, false};
  if (type == "s8mk" || type == "l8mk" || type == "h8mk" || type == "t8mk") {
    if (data.size() != static_cast<std::size_t>(n) * n) return std::nullopt;
    for (std::size_t i = 0; i < data.size(); ++i) out.rgba[i * 4 + 3] = static_cast<unsigned char>(data[i]);
    out.alpha = true;
  } else if (type == "is32" || type == "il32" || type == "it32") {
    // it32's runs come after four bytes of zeros.
    if (type == "it32") data.remove_prefix(std::min<std::size_t>(4, data.size()));
    if (!decode_runs(data, n, {0, 1, 2}, out.rgba)) return std::nullopt;
    out.colour = true;
  } else if (data.substr(0, 4) == "ARGB") {
    if (!decode_runs(data.substr(4), n, {3, 0, 1, 2}, out.rgba)) return std::nullopt;
    out.colour = out.alpha = true;
  } else if (data.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
    std::optional<Rgba> pixels = png_rgba(data);
    if (!pixels || pixels->width != static_cast<unsigned>(n) || pixels->height != static_cast<unsigned>(n)) {
      return std::nullopt;
    }
    out.rgba = std::move(pixels->bytes);
    out.colour = out.alpha = true;
  } else {
    return std::nullopt;
  }
  return out;
}

// Every image of the family that can be read here (the small ones: png2icns writes them
// run-length coded with their transparency as a mask of its own; iconutil as PNG or
// run-length coded ARGB) is the artwork's PNG of its size: the transparency everywhere, the
// colour where the artwork is opaque. That tells that the family was made from this artwork,
// each image in its place, not from other files or stale ones.
TEST(ApplicationIcon, TheFamilysImagesAreTheArtwork) {
  static const std::map<std::string, int> kMasks{{"s8mk", 16}, {"l8mk", 32}, {"h8mk", 48}, {"t8mk", 128}};
  const std::string file = testing::read_file(kContents + "/Resources/" + icon_file_name());
  const std::optional<std::vector<Element>> elements = read_family(file);
  ASSERT_TRUE(elements.has_value());
  std::set<int> compared;
  for (const Element& element : *elements) {
    const auto mask = kMasks.find(element.type);
    const int pixels = mask != kMasks.end() ? mask->second : pixels_of(element.type);
    // The large images png2icns writes are JPEG 2000, which is not read here.
    if (pixels == 0 || (element.data.size() >= 8 && element.data.substr(4, 4) == "jP  ")) continue;
    SCOPED_TRACE(element.type);
    const std::optional<Channels> channels = decode(element.type, element.data, pixels);
    ASSERT_TRUE(channels.has_value()) << "an image that cannot be read";
    const std::optional<Image> image = read_png(kArtwork + "/icon_" + std::to_string(pixels) + ".png");
    ASSERT_TRUE(image.has_value()) << "no artwork of " << pixels << " pixels";
    // A level or two of difference is left to a tool that rounds on its way (premultiplying,
    // say); another drawing differs by far more.
    auto unlike = [&](std::size_t i) { return std::abs(channels->rgba[i] - image->rgba[i]) > 3; };
    int differing = 0;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
      if (channels->alpha && unlike(i + 3)) ++differing;
      if (channels->colour && image->rgba[i + 3] == 255 && (unlike(i) || unlike(i + 1) || unlike(i + 2))) {
        ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels unlike the artwork's";
    compared.insert(pixels);
  }
  EXPECT_TRUE(compared.contains(16) && compared.contains(32)) << "the 16- and 32-pixel images were not read";
}

}  // namespace
}  // namespace gorvath_kelvo
