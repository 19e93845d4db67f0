// The shape of the code: includes that read top to bottom. The build already refuses a
// module that includes a backend's header; these checks see the whole picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gorvath_kelvo {
namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(GK_SOURCE_DIR) / "src";

// Every source file under src/ (by its path from there) and the project files it includes.
std::map<std::string, std::vector<std::string>> include_graph() {
  static const std::regex quoted(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::map<std::string, std::vector<std::string>> graph;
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
  std::function<const std::set<std::string>&(const std::string&)> close = [&](const std::string& name) -> const std::set<std::string>& {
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

TEST(Structure, TheFacesOwnTheTerminal) {
  // The mover and the hold report what happened; the command line and the menu decide what
  // is written where.
  for (const auto& [file, includes] : include_graph()) {
    if (!file.starts_with("lock/") && !file.starts_with("movement/")) continue;
    for (const auto& included : includes) EXPECT_NE(included, "text/output.h") << file;
  }
}

}  // namespace
}  // namespace gorvath_kelvo
