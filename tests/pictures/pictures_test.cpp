// Pictures of the simulated desktop, from the built bundle on scenario files: one PNG per
// menu opened, and in each what a reader looks for, found where the drawing code's layout
// says it lies.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pictures/draw.h"
#include "pictures/logged.h"
#include "platform/sim/readers/png.h"
#include "support/process.h"

namespace gorvath_kelvo {
namespace {

namespace fs = std::filesystem;
namespace pictures = platform::sim::pictures;
using platform::Rect;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  pictures::Colour at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  // 0 for white, 255 for black.
  int darkness(int x, int y) const {
    const pictures::Colour c = at(x, y);
    return 255 - (299 * c.red + 587 * c.green + 114 * c.blue) / 1000;
  }
  // Calls `f(x, y)` for every pixel whose centre lies inside `r`.
  template <class F>
  void each(Rect r, F f) const {
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(height, static_cast<int>(r.y + r.height)); ++y) {
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(width, static_cast<int>(r.x + r.width)); ++x) {
        f(x, y);
      }
    }
  }
};

std::optional<Picture> read_png(const fs::path& path) {
  auto pixels = platform::sim::read_png(path.c_str());
  if (!pixels) return std::nullopt;
  return Picture{pixels->width, pixels->height, std::move(pixels->rgba)};
}

bool inside(Rect r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

std::vector<std::string> files_in(const fs::path& directory) {
  std::vector<std::string> names;
  if (!fs::exists(directory)) return names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The mean darkness of a row's ink: the pixels of its text area clearly darker than the
// menu behind them. None when the row has no ink.
std::optional<double> ink(const Picture& picture, const pictures::RowBox& row) {
  // The menu's own shade is the lightest pixel of the row; ink is what lies well below it.
  int lightest = 255;
  picture.each(row.text, [&](int x, int y) { lightest = std::min(lightest, picture.darkness(x, y)); });
  long sum = 0;
  long count = 0;
  picture.each(row.text, [&](int x, int y) {
    if (picture.darkness(x, y) > lightest + 24) {
      sum += picture.darkness(x, y) - lightest;
      ++count;
    }
  });
  if (count == 0) return std::nullopt;
  return static_cast<double>(sum) / static_cast<double>(count);
}

const pictures::MapDisplay kBuiltIn{1, {0, 0, 1512, 982}, "Built-in Retina Display"};
pictures::MapDisplay monitor(platform::DisplayId id) { return {id, {1512, 0, 1920, 1080}, "27-inch Monitor"}; }

TEST(Pictures, EveryMenuIsDrawnWhereItsLayoutSays) {
  const std::string directory = testing::scratch_path("pictures");
  const std::string log = testing::scratch_path("log.jsonl");
  const testing::Finished run = testing::run_program(
      GK_BUNDLE_PROGRAM, {},
      {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", std::string(GK_SCENARIOS) + "/menu-bar-pin-unplug-replug.json"},
                       {"GORVATH_KELVO_SIM_LOG", log},
                       {"GORVATH_KELVO_SIM_PICTURES", directory}}});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  auto menus = pictures::read_logged_menus(log);
  ASSERT_TRUE(menus) << menus.error();

  // The desktop at each opening, as the scenario's script leaves it: the monitor unplugged
  // before menu 3 and plugged back in as display 7 before menu 4.
  struct Row {
    std::vector<pictures::MapDisplay> displays;
    platform::DisplayId dock;
    bool pinned;
    std::optional<std::size_t> checked;  ///< the row with the checkmark
  };
  const std::vector<Row> rows{
      {{kBuiltIn, monitor(2)}, 1, false, std::nullopt},
      {{kBuiltIn, monitor(2)}, 1, false, std::nullopt},
      {{kBuiltIn, monitor(2)}, 2, true, 3},
      {{kBuiltIn}, 1, false, std::nullopt},
      {{kBuiltIn, monitor(7)}, 7, true, 3},
      {{kBuiltIn, monitor(7)}, 7, true, 3},
  };
  ASSERT_EQ(menus->size(), rows.size());
  std::vector<std::string> expected_files;
  for (std::size_t i = 0; i < rows.size(); ++i) expected_files.push_back("menu-00" + std::to_string(i) + ".png");
  EXPECT_EQ(files_in(directory), expected_files);

  std::vector<double> enabled_ink;
  std::vector<double> disabled_ink;
  std::vector<Picture> drawn;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("menu " + std::to_string(i));
    const Row& row = rows[i];
    const auto picture = read_png(fs::path(directory) / expected_files[i]);
    ASSERT_TRUE(picture);
    pictures::Scene scene;
    scene.menu = (*menus)[i].menu;
    scene.map.emplace();
    scene.map->displays = row.displays;
    scene.map->dock_display = row.dock;
    scene.map->pinned = row.pinned;
    const pictures::Layout layout = pictures::lay_out(scene);
    EXPECT_EQ(picture->width, layout.width);
    EXPECT_EQ(picture->height, layout.height);
    ASSERT_EQ(layout.rows.size(), scene.menu.size());

    for (std::size_t r = 0; r < scene.menu.size(); ++r) {
      const pictures::MenuRow& item = scene.menu[r];
      // A custom view is all the row shows.
      if (item.separator || item.view) continue;
      SCOPED_TRACE("row " + std::to_string(r) + " " + item.title);
      int dark = 0;
      picture->each(layout.rows[r].check, [&](int x, int y) { dark += picture->darkness(x, y) > 128 ? 1 : 0; });
      if (row.checked == r) {
        EXPECT_GT(dark, 4);
      } else {
        EXPECT_EQ(dark, 0);
      }
      const auto mean = ink(*picture, layout.rows[r]);
      ASSERT_TRUE(mean) << "no text drawn";
      (item.enabled ? enabled_ink : disabled_ink).push_back(*mean);
    }

    // The Dock's bar lies on the display it shows on; the guarded strips, while pinned, on
    // the others.
    std::set<platform::DisplayId> dock_on;
    std::set<platform::DisplayId> guards_on;
    long dock_pixels = 0;
    long outside = 0;
    picture->each(layout.map_area, [&](int x, int y) {
      const pictures::Colour c = picture->at(x, y);
      if (c != pictures::kDockColour && c != pictures::kGuardColour) return;
      bool placed = false;
      for (const auto& [id, r] : layout.displays) {
        if (!inside(r, x, y)) continue;
        (c == pictures::kDockColour ? dock_on : guards_on).insert(id);
        placed = true;
      }
      dock_pixels += c == pictures::kDockColour ? 1 : 0;
      outside += placed ? 0 : 1;
    });
    EXPECT_GT(dock_pixels, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(dock_on, std::set<platform::DisplayId>{row.dock});
    EXPECT_EQ(guards_on, row.pinned ? std::set<platform::DisplayId>{1} : std::set<platform::DisplayId>{});
    drawn.push_back(*picture);
  }

  ASSERT_FALSE(enabled_ink.empty());
  ASSERT_FALSE(disabled_ink.empty());
  EXPECT_LT(*std::max_element(disabled_ink.begin(), disabled_ink.end()),
            *std::min_element(enabled_ink.begin(), enabled_ink.end()));
  // Menu 2 has one row more than menu 0; menu 3's reason line is the longest title.
  ASSERT_EQ(drawn.size(), rows.size());
  EXPECT_GT(drawn[2].height, drawn[0].height);
  EXPECT_GT(drawn[3].width, drawn[2].width);

  // The contact sheet of the same log: every menu, in a sheet larger than any picture.
  const std::string sheet = testing::scratch_path("sheet.png");
  const testing::Finished made = testing::run_program(GK_CONTACT_SHEET, {log, sheet});
  EXPECT_EQ(made.status, 0) << made.err;
  const auto sheet_picture = read_png(sheet);
  ASSERT_TRUE(sheet_picture);
  for (const Picture& picture : drawn) {
    EXPECT_GT(sheet_picture->width, 2 * picture.width);
    EXPECT_GT(sheet_picture->height, picture.height);
  }
}

TEST(Pictures, WithoutTheVariableNothingIsWritten) {
  // The run's own directory, home and temporary directory are one empty directory; only
  // the log, elsewhere, is written.
  const fs::path home = testing::scratch_path("home");
  fs::create_directories(home);
  const std::string log = testing::scratch_path("log.jsonl");
  const testing::Finished run = testing::run_program(
      GK_BUNDLE_PROGRAM, {},
      {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", std::string(GK_SCENARIOS) + "/pictures-pinned.json"},
                       {"GORVATH_KELVO_SIM_LOG", log},
                       {"HOME", home.string()},
                       {"TMPDIR", home.string()}},
       .working_directory = home.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(testing::read_file(log).find("\"event\":\"menu\""), std::string::npos);
  EXPECT_EQ(files_in(home), std::vector<std::string>{});
}

TEST(Pictures, AnUnusableDirectoryEndsTheStartWithOneLine) {
  const fs::path root = testing::scratch_path("unusable");
  fs::create_directories(root);
  const std::string file = testing::write_file((root / "file").string(), "x");
  struct Case {
    const char* name;
    std::string directory;
    std::string problem;
  };
  const Case cases[] = {
      {"a file", file, "Not a directory"},
      {"under a file", file + "/pictures", "Not a directory"},
      {"empty", "", "no directory named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::Finished run =
        testing::run_program(GK_PROGRAM, {}, {.environment = {{"GORVATH_KELVO_SIM_PICTURES", c.directory}}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "gorvath-kelvo: pictures \"" + c.directory + "\": " + c.problem + "\n");
  }
}

// `program` (by default the bundle) on the pictures' scenario of a pin, with pictures into
// `directory` and these further variables.
testing::Finished run_pictures(const std::string& directory, bool one_block_files = false,
                               std::map<std::string, std::string> environment = {},
                               const std::string& program = GK_BUNDLE_PROGRAM) {
  environment["GORVATH_KELVO_SIM_DESKTOP"] = std::string(GK_SCENARIOS) + "/pictures-pinned.json";
  environment["GORVATH_KELVO_SIM_PICTURES"] = directory;
  return testing::run_program(program, {}, {.environment = environment, .one_block_files = one_block_files});
}

TEST(Pictures, TheDrawingModuleIsLoadedWithTheFirstPicture) {
  struct Row {
    const char* name;
    std::string program;
    bool draws;
  };
  const Row rows[] = {
      {"the report draws no picture", GK_PROGRAM, false},
      {"the menu-bar face draws its menus", GK_BUNDLE_PROGRAM, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string directory = testing::scratch_path("pictures");
    // The dynamic loader's own account of every object it loads, in a file of its own.
    const std::string loaded = testing::scratch_path("loaded");
    const testing::Finished run =
        run_pictures(directory, false, {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", loaded}}, row.program);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string account = testing::read_file(loaded + "." + std::to_string(run.pid));
    ASSERT_NE(account.find("file=libc.so"), std::string::npos) << "no account of the loaded objects";
    EXPECT_EQ(account.find("gorvath-kelvo-pictures.so") != std::string::npos, row.draws);
    EXPECT_EQ(account.find("libcairo") != std::string::npos, row.draws);
    EXPECT_EQ(files_in(directory).empty(), !row.draws);
  }
}

TEST(Pictures, NothingIsLoggedAfterTheEnd) {
  // A run that drew pictures has a large heap, and a sanitizer's leak check holds the
  // process a while after "terminate" before it is gone; the script goes on meanwhile
  // (drags, which no tap sees), and none of it is logged.
  const std::string directory = testing::scratch_path("pictures");
  const std::string scenario = testing::write_file(testing::scratch_path("ending.json"), R"({
      "displays": [{"id": 1, "bounds": [0, 0, 1512, 982]}, {"id": 2, "bounds": [1512, 0, 1920, 1080]}],
      "cpu": 0,
      "script": [{"open_menu": true}, {"signal": "TERM"}, {"drag": [10, 10]}, {"delay_ms": 10, "drag": [20, 10]},
                 {"delay_ms": 40, "drag": [30, 10]}, {"delay_ms": 160, "drag": [40, 10]},
                 {"delay_ms": 320, "drag": [50, 10]}]})");
  const testing::ScenarioRun run =
      testing::run_on_desktop(GK_BUNDLE_PROGRAM, scenario, {}, {{"GORVATH_KELVO_SIM_PICTURES", directory}});
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  ASSERT_FALSE(run.log.empty());
  EXPECT_EQ(run.log.back()["event"], "terminate");
}

TEST(Pictures, APictureIsWrittenWholeOrNotAtAll) {
  // At most 512 bytes a file, far less than a picture.
  const std::string directory = testing::scratch_path("pictures");
  const testing::Finished run = run_pictures(directory, true);
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    expected += "gorvath-kelvo: picture \"" + directory + "/menu-00" + std::to_string(i) + ".png\": File too large\n";
  }
  EXPECT_EQ(run.err, expected);
  // Neither a cut picture nor the file it was being written into is left.
  EXPECT_EQ(files_in(directory), std::vector<std::string>{});
}

TEST(Pictures, WhatStandsUnderAPicturesNameIsReplacedNeverWrittenThrough) {
  const std::string directory = testing::scratch_path("pictures");
  fs::create_directories(directory);
  // A FIFO that nobody reads, and a link to a file elsewhere.
  ASSERT_EQ(::mkfifo((directory + "/menu-000.png").c_str(), 0600), 0);
  const std::string elsewhere = testing::write_file(testing::scratch_path("elsewhere"), "kept");
  fs::create_symlink(elsewhere, directory + "/menu-001.png");
  const testing::Finished run = run_pictures(directory);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(files_in(directory), (std::vector<std::string>{"menu-000.png", "menu-001.png", "menu-002.png"}));
  for (const std::string& name : files_in(directory)) {
    SCOPED_TRACE(name);
    // (Reading a FIFO left in place would wait for ever.)
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(directory + "/" + name)));
    EXPECT_TRUE(read_png(directory + "/" + name));
  }
  EXPECT_EQ(testing::read_file(elsewhere), "kept");
}

TEST(Pictures, ATitleTooLongForAMenuIsCutAtTheMenusWidest) {
  // A display name of 200,000 characters: the menu's row for it, and its header once
  // pinned to it.
  const std::string name(200000, 'W');
  const std::string scenario =
      testing::write_file(testing::scratch_path("scenario.json"),
                          R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true},
                       {"id": 2, "bounds": [1512, 0, 1920, 1080], "name": ")" +
                              name + R"("}],
          "script": [{"open_menu": true}, {"choose": ")" +
                              name + R"("}, {"wait_for": {"taps": 1}},
                     {"open_menu": true}, {"choose": "Quit Gorvath Kelvo"}]})");
  const std::string directory = testing::scratch_path("pictures");
  const std::string log = testing::scratch_path("log.jsonl");
  const testing::Finished run = testing::run_program(GK_BUNDLE_PROGRAM, {},
                                                     {.environment = {{"GORVATH_KELVO_SIM_DESKTOP", scenario},
                                                                      {"GORVATH_KELVO_SIM_LOG", log},
                                                                      {"GORVATH_KELVO_SIM_PICTURES", directory}}});
  ASSERT_EQ(run.status, 0) << run.err;
  auto menus = pictures::read_logged_menus(log);
  ASSERT_TRUE(menus) << menus.error();
  ASSERT_EQ(menus->size(), 4u);
  for (std::size_t i : {0u, 2u}) {
    SCOPED_TRACE("menu " + std::to_string(i));
    const auto picture = read_png(fs::path(directory) / ("menu-00" + std::to_string(i) + ".png"));
    ASSERT_TRUE(picture);
    pictures::Scene scene;
    scene.menu = (*menus)[i].menu;
    scene.map.emplace();
    const pictures::Layout layout = pictures::lay_out(scene);
    EXPECT_EQ(picture->width, layout.width);
    EXPECT_EQ(layout.menu.width, 480);
    // Between the menu (its shadow spreads 10 pixels) and the map lies only the wallpaper:
    // no text runs over.
    const double menu_right = layout.menu.x + layout.menu.width;
    const Rect gap{menu_right + 11, layout.menu.y, layout.map.x - 1 - (menu_right + 11), layout.menu.height};
    ASSERT_GT(gap.width, 4);
    int inked_lines = 0;
    for (int y = static_cast<int>(gap.y); y < static_cast<int>(gap.y + gap.height); ++y) {
      int lightest = 255;
      int darkest = 0;
      picture->each({gap.x, static_cast<double>(y), gap.width, 1}, [&](int px, int py) {
        lightest = std::min(lightest, picture->darkness(px, py));
        darkest = std::max(darkest, picture->darkness(px, py));
      });
      inked_lines += darkest - lightest >= 24 ? 1 : 0;
    }
    EXPECT_EQ(inked_lines, 0) << "text runs over the gap between the menu and the map";
    // The cut title still fills its row, up to the menu's edge.
    for (std::size_t r = 0; r < scene.menu.size(); ++r) {
      const pictures::MenuRow& row = scene.menu[r];
      const std::string text = row.view ? row.view->text : row.title;
      if (text.find(name) == std::string::npos) continue;
      const Rect right_end{menu_right - 60, layout.rows[r].row.y, 30, layout.rows[r].row.height};
      int darkest = 0;
      picture->each(right_end, [&](int x, int y) { darkest = std::max(darkest, picture->darkness(x, y)); });
      EXPECT_GT(darkest, 128) << "row " << r << " ends short of the menu's edge";
    }
  }
}

// A log of `count` menus, each of a header, two displays and Quit.
std::string log_of_menus(int count) {
  std::string log = R"({"t":0.5,"event":"button","png":0,"title":null})"
                    "\n";
  for (int i = 0; i < count; ++i) {
    log +=
        R"({"t":)" + std::to_string(i + 1) +
        R"(,"event":"menu","items":[{"title":"Dock pinning off","enabled":false,"action":null,"tag":0,"checked":false,)"
        R"("view":{"text":"Dock pinning off","symbol":"pin","tint":"secondaryLabelColor"}},{"separator":true},)"
        R"({"title":"Built-in Retina Display","enabled":true,"action":"pinTo:","tag":1,"checked":false},)"
        R"({"title":"27-inch Monitor","enabled":true,"action":"pinTo:","tag":2,"checked":true},{"separator":true},)"
        R"({"title":"Quit Gorvath Kelvo","enabled":true,"action":"quit:","tag":0,"checked":false}]})"
        "\n";
  }
  return log;
}

TEST(ContactSheet, ALogIsReadOnlyAsARegularFileOfAtMost64MiB) {
  const fs::path root = testing::scratch_path("logs");
  fs::create_directories(root / "a-directory");
  const std::string fifo = (root / "a-fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Larger than the limit without writing it: a file with a hole.
  const std::string huge = testing::write_file((root / "huge.jsonl").string(), log_of_menus(1));
  fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
  struct Row {
    const char* name;
    std::string log;
    std::string problem;
  };
  const Row rows[] = {
      {"a name with a line break", (root / "no\nsuch.jsonl").string(), "cannot be read: No such file or directory"},
      {"a directory", (root / "a-directory").string(), "is a directory"},
      // Never waited on for a writer.
      {"a FIFO", fifo, "not a regular file"},
      {"a device", "/dev/null", "not a regular file"},
      {"too large", huge, "larger than 64 MiB"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string sheet = (root / "sheet.png").string();
    const testing::Finished run = testing::run_program(GK_CONTACT_SHEET, {row.log, sheet},
                                                       {.environment = {}, .timeout = std::chrono::seconds(10)});
    EXPECT_EQ(run.status, 1);
    std::string quoted = row.log;
    if (const auto at = quoted.find('\n'); at != std::string::npos) quoted.replace(at, 1, "\\n");
    EXPECT_EQ(run.err, "contact-sheet: log \"" + quoted + "\": " + row.problem + "\n");
    EXPECT_TRUE(testing::one_clean_line(run.err)) << run.err;
    EXPECT_FALSE(fs::exists(sheet));
  }
}

TEST(ContactSheet, EveryMenuOfALongLogIsOnAPage) {
  struct Row {
    const char* name;
    int menus;
    /// --columns, if given (0: the default of four).
    int columns;
  };
  const Row rows[] = {
      // Far taller than Cairo's largest image in one column, and in four.
      {"one column", 150, 1},
      {"four columns", 600, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path directory = testing::scratch_path("sheets");
    fs::create_directories(directory);
    const std::string log = testing::write_file((directory / "menus.jsonl").string(), log_of_menus(row.menus));
    std::vector<std::string> arguments{log, (directory / "sheet.png").string()};
    if (row.columns != 0) arguments.insert(arguments.end(), {"--columns", std::to_string(row.columns)});
    const testing::Finished run =
        testing::run_program(GK_CONTACT_SHEET, arguments, {.environment = {}, .timeout = std::chrono::seconds(100)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // sheet-1.png, sheet-2.png, … and nothing else beside the log.
    const std::vector<std::string> names = files_in(directory);
    const std::size_t pages = names.size() - 1;
    ASSERT_GE(pages, 2u);
    std::vector<std::string> expected{"menus.jsonl"};
    for (std::size_t page = 1; page <= pages; ++page) expected.push_back("sheet-" + std::to_string(page) + ".png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    long menus_seen = 0;
    for (std::size_t page = 1; page <= pages; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      const auto picture = read_png(directory / ("sheet-" + std::to_string(page) + ".png"));
      ASSERT_TRUE(picture);
      EXPECT_LE(picture->width, 8192);
      EXPECT_LE(picture->height, 8192);
      if (row.columns == 1) {
        // Down the one column, 16 pixels into each cell (left of every title, checkmark
        // and separator): one long run of the menu's own shade for each menu.
        int run_length = 0;
        for (int y = 0; y < picture->height; ++y) {
          const pictures::Colour c = picture->at(20 + 16, y);
          const bool menu_shade = c.red >= 239 && c.red <= 243 && c.blue >= 241 && c.blue <= 245 && c.blue > c.red;
          run_length = menu_shade ? run_length + 1 : 0;
          menus_seen += run_length == 40 ? 1 : 0;
        }
      }
    }
    if (row.columns == 1) {
      EXPECT_EQ(menus_seen, row.menus);
    }
  }
}

TEST(ContactSheet, AnOutputThatCannotBeWrittenLeavesNoFile) {
  struct Row {
    const char* name;
    bool one_block_files;
    std::string output;  ///< in the scratch directory
    std::string problem;
  };
  const Row rows[] = {
      {"a file size limit", true, "sheet.png", "File too large"},
      {"a missing directory", false, "missing/sheet.png", "No such file or directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path directory = testing::scratch_path("sheets");
    fs::create_directories(directory);
    const std::string log = testing::write_file(testing::scratch_path("menus.jsonl"), log_of_menus(3));
    const std::string output = (directory / row.output).string();
    const testing::Finished run = testing::run_program(GK_CONTACT_SHEET, {log, output},
                                                       {.environment = {}, .one_block_files = row.one_block_files});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "contact-sheet: output \"" + output + "\": " + row.problem + "\n");
    EXPECT_EQ(files_in(directory), std::vector<std::string>{});
  }
}

TEST(ContactSheet, AnOutputReplacesOnlyWhatAFileMay) {
  // A file, a link (its target is left alone) or a FIFO under the output's name is
  // replaced by the sheet; a directory, a device or a socket is somebody else's, is left as
  // it was, and the sheet is refused in one line. (Renaming over a device node would take
  // the node away: /dev/null given as the output.)
  enum class Standing { kDirectory, kDevice, kSocket, kFifo, kLink };
  struct Row {
    const char* name;
    Standing standing;
    const char* problem;  ///< none: replaced
  };
  const Row rows[] = {
      {"a directory", Standing::kDirectory, "is a directory, not replaced"},
      {"a device", Standing::kDevice, "is a device, not replaced"},
      {"a socket", Standing::kSocket, "is a socket, not replaced"},
      {"a FIFO", Standing::kFifo, nullptr},
      {"a link", Standing::kLink, nullptr},
  };
  const auto type_of = [](const fs::path& path) { return fs::symlink_status(path).type(); };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path directory = testing::scratch_path("out");
    fs::create_directories(directory);
    const std::string output = (directory / "s.png").string();
    const std::string elsewhere = testing::write_file(testing::scratch_path("elsewhere"), "kept");
    switch (row.standing) {
      case Standing::kDirectory: fs::create_directory(output); break;
      case Standing::kDevice:
        // The null device's own numbers, made here rather than risking the machine's.
        if (::mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          // Not root: that row cannot be set up here; the others still run.
          std::fprintf(stderr, "(no permission to make a device node: that row is left out)\n");
          continue;
        }
        break;
      case Standing::kSocket: {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(output.size(), sizeof address.sun_path);
        std::copy(output.begin(), output.end(), address.sun_path);
        ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(socket);
        break;
      }
      case Standing::kFifo: ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0); break;
      case Standing::kLink: fs::create_symlink(elsewhere, output); break;
    }
    const fs::file_type before = type_of(output);
    const std::string log = testing::write_file(testing::scratch_path("menus.jsonl"), log_of_menus(2));
    const testing::Finished run =
        testing::run_program(GK_CONTACT_SHEET, {log, output}, {.environment = {}, .timeout = std::chrono::seconds(10)});
    if (row.problem != nullptr) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "contact-sheet: output \"" + output + "\": " + row.problem + "\n");
      EXPECT_EQ(type_of(output), before);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      ASSERT_EQ(type_of(output), fs::file_type::regular);
      EXPECT_TRUE(read_png(output));
    }
    // Nothing else is left beside it.
    EXPECT_EQ(files_in(directory), std::vector<std::string>{"s.png"});
    EXPECT_EQ(testing::read_file(elsewhere), "kept");
  }
}

}  // namespace
}  // namespace gorvath_kelvo
