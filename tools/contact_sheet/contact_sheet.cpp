// Turns a log of the simulated desktop into a PNG of every menu it recorded, side by side
// and numbered as the live pictures are, on further pages when they do not fit on one:
// contact-sheet LOG OUTPUT.png [--frames DIR] [--columns N]. The menus are drawn by the
// pictures' own code; the status item shows the program's horse frames from DIR (by
// default the source tree's), since a log names an image only by its number.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pictures/draw.h"
#include "pictures/logged.h"
#include "platform/posix.h"
#include "platform/sim/readers/png.h"
#include "text/render.h"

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
// A cell is as wide as its picture or its captions, but a caption wider than this (a long
// title chosen) is cut with an ellipsis.
constexpr double kWidestCaption = 520;
// The largest page, in pixels each way: well inside Cairo's limit of 32767, and at most
// 256 MiB of pixels. A log whose menus do not fit on one goes on further pages.
constexpr double kLargestPage = 8192;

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
    // Regular files only: a FIFO named like a frame would never be read to its end.
    std::error_code not_regular;
    if (entry.path().extension() == ".png" && entry.is_regular_file(not_regular)) frames.files.push_back(entry.path());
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

// One line on standard error about a file, its path in the quoted form; status 1.
int failure(const char* role, const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "contact-sheet: %s %s: %s\n", role, gorvath_kelvo::text::quoted(path).c_str(), problem.c_str());
  return 1;
}

// The file of page `page` (from 1) of `pages`: OUTPUT itself for a single page, otherwise
// OUTPUT with "-N" before its extension.
std::string page_path(const std::string& output, std::size_t page, std::size_t pages) {
  if (pages == 1) return output;
  const fs::path path(output);
  return (path.parent_path() / (path.stem().string() + "-" + std::to_string(page) + path.extension().string()))
      .string();
}

// How the menus go on pages: cells of one size, so many across and down a page.
struct Sheet {
  double cell_width = 0;
  double cell_height = 0;
  /// The height a menu's picture may take in its cell; a taller one is cut at its foot.
  double picture_height = 0;
  std::size_t across = 0;
  std::size_t down = 0;
  std::size_t pages = 0;
};

Sheet plan(std::size_t count, double widest, double tallest, std::size_t caption_lines, int columns) {
  Sheet sheet;
  const double room = kLargestPage - 2 * kSheetMargin;
  const double captions = kNumberHeight + static_cast<double>(caption_lines) * kCaptionLine + 6;
  sheet.cell_width = std::min(widest, room);
  sheet.picture_height = std::min(tallest, room - captions);
  sheet.cell_height = captions + sheet.picture_height;
  // As many cells as fit on a page, however many columns were asked for.
  const auto fitting = [](double length, double cell) {
    return std::max<std::size_t>(1, static_cast<std::size_t>((length + kCellGap) / (cell + kCellGap)));
  };
  sheet.across = std::min({count, static_cast<std::size_t>(columns), fitting(room, sheet.cell_width)});
  const std::size_t rows = (count + sheet.across - 1) / sheet.across;
  sheet.down = std::min(rows, fitting(room, sheet.cell_height));
  sheet.pages = (rows + sheet.down - 1) / sheet.down;
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file size limit, or to a closed pipe, fails with its error and gets the
  // tool's error line, rather than ending the process.
  gorvath_kelvo::platform::ignore_signal(SIGPIPE);
  gorvath_kelvo::platform::ignore_signal(SIGXFSZ);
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
  if (!menus) return failure("log", log_path, menus.error());
  if (menus->empty()) return failure("log", log_path, "no menu was logged");

  Frames frames = frames_in(frames_directory);
  std::vector<Scene> scenes;
  std::vector<Layout> layouts;
  double widest = 0;
  double tallest = 0;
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
    widest = std::max(widest, static_cast<double>(layouts.back().width));
    tallest = std::max(tallest, static_cast<double>(layouts.back().height));
    const std::vector<std::string> lines = captions(menu);
    caption_lines = std::max(caption_lines, lines.size());
    for (const std::string& line : lines) {
      widest = std::max(widest, std::min(measure_text(line, kCaptionFont).first, kWidestCaption));
    }
    scenes.push_back(std::move(scene));
  }
  const std::size_t count = scenes.size();
  const Sheet sheet = plan(count, widest, tallest, caption_lines, columns);

  // Every page is written under a name of its own first, and all take their names only
  // when all are whole: a failure leaves no page behind.
  std::vector<std::pair<std::string, std::string>> written;
  const auto discard = [&] {
    std::error_code ignored;
    for (const auto& [temporary, path] : written) fs::remove(temporary, ignored);
  };
  const std::size_t per_page = sheet.across * sheet.down;
  for (std::size_t page = 0; page < sheet.pages; ++page) {
    const std::size_t first = page * per_page;
    const std::size_t last = std::min(count, first + per_page);
    const std::size_t rows = (last - first + sheet.across - 1) / sheet.across;
    const std::size_t across = std::min(sheet.across, last - first);
    const int width = static_cast<int>(
        std::ceil(2 * kSheetMargin + static_cast<double>(across) * (sheet.cell_width + kCellGap) - kCellGap));
    const int height = static_cast<int>(
        std::ceil(2 * kSheetMargin + static_cast<double>(rows) * (sheet.cell_height + kCellGap) - kCellGap));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
    cairo_paint(cr);
    for (std::size_t i = first; i < last; ++i) {
      const std::size_t at = i - first;
      const double x = kSheetMargin + static_cast<double>(at % sheet.across) * (sheet.cell_width + kCellGap);
      const double y = kSheetMargin + static_cast<double>(at / sheet.across) * (sheet.cell_height + kCellGap);
      char number[64];
      std::snprintf(number, sizeof number, "%03zu  \u00b7  %.3f s", i, (*menus)[i].t / 1000);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
      draw_text(cr, number, kNumberFont, x, y, sheet.cell_width);
      cairo_save(cr);
      cairo_translate(cr, x, y + kNumberHeight);
      cairo_rectangle(cr, 0, 0, sheet.cell_width, sheet.picture_height);
      cairo_clip(cr);
      draw(cr, scenes[i], layouts[i]);
      cairo_restore(cr);
      double line_y = y + kNumberHeight + std::min(static_cast<double>(layouts[i].height), sheet.picture_height) + 4;
      cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
      for (const std::string& line : captions((*menus)[i])) {
        draw_text(cr, line, kCaptionFont, x, line_y, sheet.cell_width);
        line_y += kCaptionLine;
      }
    }
    cairo_destroy(cr);
    const std::string path = page_path(output, page + 1, sheet.pages);
    auto temporary = write_png_beside(surface, path);
    cairo_surface_destroy(surface);
    if (!temporary) {
      discard();
      return failure("output", path, temporary.error());
    }
    written.emplace_back(std::move(*temporary), path);
  }
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (auto placed = put_in_place(written[i].first, written[i].second); !placed) {
      // The pages already in place are whole; the ones after this go.
      written.erase(written.begin(), written.begin() + static_cast<long>(i) + 1);
      discard();
      return failure("output", page_path(output, i + 1, sheet.pages), placed.error());
    }
  }
  return 0;
}
