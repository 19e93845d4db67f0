// The shape of the code: includes that read top to bottom. The build already refuses a
// module that includes a backend's header; these checks see the whole picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gorvath_kelvo {
namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(GK_SOURCE_DIR) / "src";

using IncludeGraph = std::map<std::string, std::vector<std::string>>;

// Every source file under src/ (by its path from there) and the project files it includes.
IncludeGraph include_graph() {
  static const std::regex quoted(R"re(^\s*#\s*include\s+"([^"]+)")re");
  IncludeGraph graph;
  for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string name = fs::relative(entry.path(), kSources).generic_string();
    auto& includes = graph[name];
    std::ifstream file(entry.path());
    for (std::string line; std::getline(file, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, quoted)) continue;
      // Found beside the including file first, then from src/.
      const fs::path beside = entry.path().parent_path() / match[1].str();
      includes.push_back(fs::exists(beside) ? fs::relative(beside, kSources).generic_string() : match[1].str());
    }
  }
  return graph;
}

// The part of the code a file belongs to: its module, the platform headers, or a backend.
std::string part_of(const std::string& file) {
  const auto slash = file.find('/');
  const std::string top = file.substr(0, slash);
  if (top != "platform") return top;
  const auto rest = file.substr(slash + 1);
  const auto inner = rest.find('/');
  return inner == std::string::npos ? "platform" : "platform/" + rest.substr(0, inner);
}

TEST(Structure, NoFileIncludesItselfThroughOthers) {
  const auto graph = include_graph();
  ASSERT_GT(graph.size(), 50u) << "the sources were not found under " << kSources;
  enum class Mark { Open, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& file) {
    if (auto it = marks.find(file); it != marks.end()) {
      if (it->second == Mark::Open) {
        std::string cycle;
        for (const auto& step : path) cycle += step + " -> ";
        ADD_FAILURE() << "include cycle: " << cycle << file;
      }
      return;
    }
    marks[file] = Mark::Open;
    path.push_back(file);
    if (auto it = graph.find(file); it != graph.end()) {
      for (const auto& included : it->second) visit(included);
    }
    path.pop_back();
    marks[file] = Mark::Done;
  };
  for (const auto& [file, includes] : graph) visit(file);
}

// The unit a file belongs to: a header and its source (a.h and a.cpp) are one, named by
// their path without the extension.
std::string unit_of(const std::string& file) { return fs::path(file).replace_extension().generic_string(); }

// Units that reach one another through their includes, where unit A uses unit B when a
// file of A includes B's header: all the units of the group, and one cycle through them
// (each step "file includes header", back to where it started).
struct UnitCycle {
  std::set<std::string> units;
  std::vector<std::string> steps;
};

std::vector<UnitCycle> unit_cycles(const IncludeGraph& graph) {
  std::map<std::string, std::set<std::string>> uses;
  std::map<std::pair<std::string, std::string>, std::string> because;
  for (const auto& [file, includes] : graph) {
    const std::string unit = unit_of(file);
    uses[unit];
    for (const auto& included : includes) {
      const std::string used = unit_of(included);
      if (used == unit) continue;
      uses[unit].insert(used);
      uses[used];
      because.emplace(std::pair(unit, used), file + " includes " + included);
    }
  }

  // The strongly connected components (Tarjan): a component of more than one unit holds a
  // cycle.
  std::map<std::string, std::size_t> order;
  std::map<std::string, std::size_t> lowest;
  std::vector<std::string> open;
  std::set<std::string> is_open;
  std::vector<std::set<std::string>> groups;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    const std::size_t number = order.size();
    order[unit] = lowest[unit] = number;
    open.push_back(unit);
    is_open.insert(unit);
    for (const auto& used : uses.at(unit)) {
      if (!order.contains(used)) {
        visit(used);
        lowest[unit] = std::min(lowest[unit], lowest[used]);
      } else if (is_open.contains(used)) {
        lowest[unit] = std::min(lowest[unit], order[used]);
      }
    }
    if (lowest[unit] != order[unit]) return;
    std::set<std::string> group;
    std::string member;
    do {
      member = open.back();
      open.pop_back();
      is_open.erase(member);
      group.insert(member);
    } while (member != unit);
    if (group.size() > 1) groups.push_back(std::move(group));
  };
  for (const auto& [unit, used] : uses) {
    if (!order.contains(unit)) visit(unit);
  }

  // One shortest way round each group, from its first unit back to it.
  std::vector<UnitCycle> cycles;
  for (auto& group : groups) {
    const std::string start = *group.begin();
    std::map<std::string, std::string> reached_from;
    std::deque<std::string> next{start};
    std::string last;
    while (last.empty()) {
      const std::string unit = next.front();
      next.pop_front();
      for (const auto& used : uses.at(unit)) {
        if (!group.contains(used)) continue;
        if (used == start) {
          last = unit;
          break;
        }
        if (reached_from.emplace(used, unit).second) next.push_back(used);
      }
    }
    std::vector<std::string> path{last, start};
    while (path.front() != start) path.insert(path.begin(), reached_from.at(path.front()));
    UnitCycle cycle{std::move(group), {}};
    for (std::size_t i = 0; i + 1 < path.size(); ++i) cycle.steps.push_back(because.at({path[i], path[i + 1]}));
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

TEST(Structure, CyclesOfHeadersWithTheirSourcesAreFoundAndNothingElse) {
  struct Row {
    std::string name;
    IncludeGraph graph;
    std::vector<std::set<std::string>> cycles;
  };
  const Row rows[] = {
      {"each source includes the other's header",
       {{"x/a.h", {}}, {"x/a.cpp", {"x/a.h", "x/b.h"}}, {"x/b.h", {}}, {"x/b.cpp", {"x/b.h", "x/a.h"}}},
       {{"x/a", "x/b"}}},
      {"round three units, through a header and two sources",
       {{"x/a.h", {"x/b.h"}}, {"x/b.cpp", {"x/c.h"}}, {"x/c.cpp", {"x/a.h"}}},
       {{"x/a", "x/b", "x/c"}}},
      {"one way, with a test that includes both",
       {{"x/a.h", {}}, {"x/a.cpp", {"x/a.h", "x/b.h"}}, {"x/b.h", {}}, {"x/b_test.cpp", {"x/a.h", "x/b.h"}}},
       {}},
      {"a source includes a header without a source that includes its own header",
       {{"x/w.h", {}}, {"x/w.cpp", {"x/w.h", "x/d.h"}}, {"x/d.h", {"x/w.h"}}},
       {{"x/d", "x/w"}}},
      {"two separate cycles",
       {{"x/a.cpp", {"x/b.h"}}, {"x/b.cpp", {"x/a.h"}}, {"y/c.cpp", {"y/d.h"}}, {"y/d.h", {"y/c.h"}}},
       {{"x/a", "x/b"}, {"y/c", "y/d"}}},
      {"the same names in two folders", {{"x/a.cpp", {"y/a.h"}}, {"y/a.cpp", {"x/b.h"}}}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::set<std::string>> found;
    for (const auto& cycle : unit_cycles(row.graph)) {
      EXPECT_GE(cycle.steps.size(), 2u);
      found.push_back(cycle.units);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, row.cycles);
  }
}

TEST(Structure, NoHeaderWithItsSourceIncludesItselfThroughOthers) {
  for (const auto& cycle : unit_cycles(include_graph())) {
    std::string steps;
    for (const auto& step : cycle.steps) steps += "\n  " + step;
    ADD_FAILURE() << "headers with their sources that include each other:" << steps;
  }
}

// What each module may include besides itself: the modules it links, as the build declares
// them (module-uses.txt, one "name:used;used" line each), and the ones they link in turn.
std::map<std::string, std::set<std::string>> modules_used() {
  std::map<std::string, std::set<std::string>> direct;
  std::ifstream file(GK_MODULE_USES);
  for (std::string line; std::getline(file, line);) {
    const auto colon = line.find(':');
    auto& uses = direct[line.substr(0, colon)];
    std::istringstream list(line.substr(colon + 1));
    for (std::string used; std::getline(list, used, ';');) uses.insert(used);
  }
  std::map<std::string, std::set<std::string>> closed;
  std::function<const std::set<std::string>&(const std::string&)> close =
      [&](const std::string& name) -> const std::set<std::string>& {
    if (auto it = closed.find(name); it != closed.end()) return it->second;
    std::set<std::string> all;
    for (const auto& used : direct[name]) {
      const auto& below = close(used);
      all.insert(used);
      all.insert(below.begin(), below.end());
    }
    return closed[name] = std::move(all);
  };
  for (const auto& [name, uses] : direct) close(name);
  return closed;
}

TEST(Structure, ThePartsDependInOneDirection) {
  // The product modules from the bottom up as the build links them, each with the platform
  // headers below it; the platform headers below all of them; the backends beside each other.
  auto allowed = modules_used();
  ASSERT_TRUE(allowed.contains("main")) << "no module list at " << GK_MODULE_USES;
  for (auto& [module, uses] : allowed) uses.insert("platform");
  allowed.insert({
      {"platform", {"base"}},
      {"platform/posix", {"base", "platform"}},
      // The simulated desktop writes its messages in the program's quoted form.
      {"platform/sim", {"base", "platform", "platform/posix", "text"}},
      {"platform/apple", {"base", "platform", "platform/posix"}},
      // The frameworks double gives the Apple backend the frameworks over the simulated desktop.
      {"platform/frameworks", {"base", "platform", "platform/sim"}},
  });
  for (const auto& [file, includes] : include_graph()) {
    if (file.ends_with("_test.cpp")) continue;
    const std::string part = part_of(file);
    const auto rules = allowed.find(part);
    ASSERT_NE(rules, allowed.end()) << "a part of the code without rules: " << part;
    for (const auto& included : includes) {
      const std::string other = part_of(included);
      if (other == part) continue;
      EXPECT_TRUE(rules->second.contains(other)) << file << " includes " << included;
    }
  }
}

TEST(Structure, TheFacesStandSideBySide) {
  // The command line and the menu-bar application share what lies below them and nothing of
  // each other; only the entry, which chooses between them, sees both.
  const auto uses = modules_used();
  ASSERT_TRUE(uses.contains("cli") && uses.contains("menu"));
  EXPECT_FALSE(uses.at("cli").contains("menu"));
  EXPECT_FALSE(uses.at("menu").contains("cli"));
  EXPECT_TRUE(uses.at("main").contains("cli") && uses.at("main").contains("menu"));
  for (const auto& [file, includes] : include_graph()) {
    const std::string part = part_of(file);
    if ((part != "cli" && part != "menu") || file.ends_with("_test.cpp")) continue;
    for (const auto& included : includes) {
      const std::string other = part_of(included);
      const bool face_or_entry = other == "cli" || other == "menu" || other == "main";
      EXPECT_TRUE(other == part || !face_or_entry) << file << " includes " << included;
    }
  }
}

// The names of the platform headers (display, appkit, ...), which the simulation mirrors.
std::set<std::string> platform_header_names() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(kSources / "platform")) {
    if (entry.path().extension() == ".h") names.insert(entry.path().stem().string());
  }
  return names;
}

// A file's name without its extension and without "_test".
std::string unit_name(const fs::path& file) {
  std::string stem = file.stem().string();
  if (stem.ends_with("_test")) stem.resize(stem.size() - 5);
  return stem;
}

TEST(Structure, TheSimulationsTopLevelMirrorsThePlatformHeaders) {
  // At the top of the simulation: a file or a folder per platform header it implements, and
  // nothing else; what implements no header sits in a folder named for what it is, and no
  // file there is named after a platform header.
  const std::set<std::string> headers = platform_header_names();
  const std::set<std::string> machinery = {"world", "scenario", "pictures", "readers"};
  const fs::path sim = kSources / "platform" / "sim";
  for (const auto& entry : fs::directory_iterator(sim)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      EXPECT_TRUE(headers.contains(name) || machinery.contains(name)) << "a folder of the simulation: " << name;
      if (!machinery.contains(name)) continue;
      for (const auto& inner : fs::recursive_directory_iterator(entry.path())) {
        if (inner.is_regular_file()) {
          EXPECT_FALSE(headers.contains(unit_name(inner.path())))
              << inner.path() << " is named after a platform header";
        }
      }
    } else {
      EXPECT_TRUE(headers.contains(unit_name(entry.path()))) << "at the simulation's top level: " << name;
    }
  }
}

TEST(Structure, TheSimulationsWorldIncludesNothingAboveIt) {
  // Every piece of the simulation reads the world; the world reads none of them.
  int looked_at = 0;
  for (const auto& [file, includes] : include_graph()) {
    if (!file.starts_with("platform/sim/world/")) continue;
    ++looked_at;
    for (const auto& included : includes) {
      if (!included.starts_with("platform/sim/")) continue;
      EXPECT_TRUE(included.starts_with("platform/sim/world/")) << file << " includes " << included;
    }
  }
  EXPECT_GT(looked_at, 0) << "no file of the world was found";
}

TEST(Structure, TheFacesOwnTheTerminal) {
  // The mover and the hold report what happened; the command line and the menu decide what
  // is written where.
  std::set<std::string> looked_at;
  for (const auto& [file, includes] : include_graph()) {
    if (!file.starts_with("lock/") && !file.starts_with("movement/")) continue;
    looked_at.insert(part_of(file));
    for (const auto& included : includes) EXPECT_NE(included, "text/output.h") << file;
  }
  EXPECT_EQ(looked_at, (std::set<std::string>{"lock", "movement"})) << "the mover's or the hold's files were not found";
}

TEST(Structure, EveryHeaderSaysWhatItIsFor) {
  // A module's header or a platform header opens with a line or two saying what it is for:
  // "#pragma once", a blank line, then a comment (not a declaration's contract).
  int headers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
    const std::string name = fs::relative(entry.path(), kSources).generic_string();
    const std::string part = part_of(name);
    if (part.starts_with("platform/")) continue;  // the backends' insides
    ++headers;
    std::ifstream file(entry.path());
    std::string first, second, third;
    std::getline(file, first);
    std::getline(file, second);
    std::getline(file, third);
    EXPECT_TRUE(first == "#pragma once" && second.empty() && third.starts_with("// ") && !third.starts_with("/// "))
        << name << " does not open with a line saying what it is for";
  }
  EXPECT_GT(headers, 40) << "the headers were not found under " << kSources;
}

}  // namespace
}  // namespace gorvath_kelvo
