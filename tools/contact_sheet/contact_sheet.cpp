// Turns a log of the simulated desktop into one PNG of every menu it recorded, side by side
// and numbered as the live pictures are: contact-sheet LOG OUTPUT.png [--frames DIR]
// [--columns N]. The menus are drawn by the pictures' own code; the status item shows the
// program's horse frames from DIR (by default the source tree's), since a log names an
// image only by its number.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/pictures/draw.h"
#include "platform/sim/pictures/logged.h"
#include "platform/sim/png.h"

namespace {

namespace fs = std::filesystem;
using namespace gorvath_kelvo::platform::sim::pictures;

// The program's status images: 24-point template images.
constexpr double kStatusImagePoints = 24;

constexpr double kSheetMargin = 20;
constexpr double kCellGap = 24;
constexpr double kNumberHeight = 22;
constexpr double kCaptionLine = 16;
constexpr TextStyle kNumberFont{12, true};
constexpr TextStyle kCaptionFont{11, false};

struct Frames {
  std::vector<fs::path> files;
  std::map<int, std::optional<StatusFace>> decoded;

  // The image the program made as number `png`: the frame file at that position.
  std::optional<StatusFace> face(int png) {
    if (auto it = decoded.find(png); it != decoded.end()) return it->second;
    std::optional<StatusFace> face;
    if (png >= 0 && static_cast<std::size_t>(png) < files.size()) {
      if (auto pixels = gorvath_kelvo::platform::sim::read_png(files[static_cast<std::size_t>(png)].c_str())) {
        face.emplace();
        face->pixel_width = pixels->width;
        face->pixel_height = pixels->height;
        face->rgba = std::move(pixels->rgba);
        face->width = kStatusImagePoints;
        face->height = kStatusImagePoints;
        face->is_template = true;
      }
    }
    decoded[png] = face;
    return face;
  }
};

Frames frames_in(const fs::path& directory) {
  Frames frames;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (entry.path().extension() == ".png") frames.files.push_back(entry.path());
  }
  std::sort(frames.files.begin(), frames.files.end());
  return frames;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What the log said around the menu, in a line or two under its picture.
std::vector<std::string> captions(const LoggedMenu& menu) {
  std::vector<std::string> lines;
  if (menu.chosen) {
    lines.push_back((menu.chosen_ok ? "chose \u201c" : "could not choose \u201c") + *menu.chosen + "\u201d");
  }
  std::string state = menu.dock ? "Dock on display " + std::to_string(*menu.dock) : "Dock where it started";
  if (menu.pointer) state += " \u00b7 pointer " + number_text(menu.pointer->x) + ", " + number_text(menu.pointer->y);
  if (menu.tap_enabled) state += " \u00b7 tap enabled";
  lines.push_back(state);
  return lines;
}

int usage() {
  std::fprintf(stderr, "usage: contact-sheet LOG OUTPUT.png [--frames DIR] [--columns N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  fs::path frames_directory = GK_HORSE_FRAMES;
  int columns = 4;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--frames" && i + 1 < argc) {
      frames_directory = argv[++i];
    } else if (argument == "--columns" && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || value < 1 || value > 100) return usage();
      columns = static_cast<int>(value);
    } else if (argument.starts_with("--")) {
      return usage();
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) return usage();
  const std::string& log_path = positional[0];
  const std::string& output = positional[1];

  auto menus = read_logged_menus(log_path);
  if (!menus) {
    std::fprintf(stderr, "contact-sheet: %s: %s\n", log_path.c_str(), menus.error().c_str());
    return 1;
  }
  if (menus->empty()) {
    std::fprintf(stderr, "contact-sheet: %s: no menu was logged\n", log_path.c_str());
    return 1;
  }

  Frames frames = frames_in(frames_directory);
  std::vector<Scene> scenes;
  std::vector<Layout> layouts;
  double cell_width = 0;
  double picture_height = 0;
  std::size_t caption_lines = 0;
  for (const LoggedMenu& menu : *menus) {
    Scene scene;
    scene.menu = menu.menu;
    if (menu.button) {
      StatusFace face = menu.png ? frames.face(*menu.png).value_or(StatusFace{}) : StatusFace{};
      face.title = menu.title;
      scene.status = std::move(face);
    }
    layouts.push_back(lay_out(scene));
    cell_width = std::max(cell_width, static_cast<double>(layouts.back().width));
    picture_height = std::max(picture_height, static_cast<double>(layouts.back().height));
    caption_lines = std::max(caption_lines, captions(menu).size());
    scenes.push_back(std::move(scene));
  }
  const std::size_t count = scenes.size();
  const std::size_t across = std::min(count, static_cast<std::size_t>(columns));
  const std::size_t down = (count + across - 1) / across;
  const double cell_height = kNumberHeight + picture_height + static_cast<double>(caption_lines) * kCaptionLine + 6;
  const int width = static_cast<int>(std::ceil(2 * kSheetMargin + across * cell_width + (across - 1) * kCellGap));
  const int height = static_cast<int>(std::ceil(2 * kSheetMargin + down * cell_height + (down - 1) * kCellGap));

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
  cairo_paint(cr);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = kSheetMargin + static_cast<double>(i % across) * (cell_width + kCellGap);
    const double y = kSheetMargin + static_cast<double>(i / across) * (cell_height + kCellGap);
    char number[64];
    std::snprintf(number, sizeof number, "%03zu  \u00b7  %.3f s", i, (*menus)[i].t / 1000);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
    draw_text(cr, number, kNumberFont, x, y);
    cairo_save(cr);
    cairo_translate(cr, x, y + kNumberHeight);
    draw(cr, scenes[i], layouts[i]);
    cairo_restore(cr);
    double line_y = y + kNumberHeight + layouts[i].height + 4;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    for (const std::string& line : captions((*menus)[i])) {
      draw_text(cr, line, kCaptionFont, x, line_y);
      line_y += kCaptionLine;
    }
  }
  cairo_destroy(cr);
  const auto written = write_png(surface, output);
  cairo_surface_destroy(surface);
  if (!written) {
    std::fprintf(stderr, "contact-sheet: %s: %s\n", output.c_str(), written.error().c_str());
    return 1;
  }
  return 0;
}
