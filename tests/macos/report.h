#pragma once

// The read-only checks of the Apple backend against the running system, as a table a person
// can paste into a report: each row what was checked, what the system answered, and whether
// that is what the program relies on. Nothing here changes anything on screen.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gorvath_kelvo::platform::macos_tests {

/// The rows of one run, in the order they were added, under the heading of their group.
class Report {
 public:
  /// Starts the group of that title; the rows that follow belong to it.
  void group(std::string_view title);
  /// One row: the check, the system's answer, and whether it passed.
  void row(std::string_view check, std::string_view answer, bool passed);
  /// A row that passes when `passed`, answering `answer` either way.
  bool expect(bool passed, std::string_view check, std::string_view answer) {
    row(check, answer, passed);
    return passed;
  }

  int failures() const { return failures_; }
  int count() const { return static_cast<int>(rows_.size()); }
  /// The whole table in Markdown: a heading per group, then its rows; and a closing line
  /// with the counts.
  std::string markdown() const;

 private:
  struct Row {
    std::string group;
    std::string check;
    std::string answer;
    bool passed;
  };
  std::string group_;
  std::vector<Row> rows_;
  int failures_ = 0;
};

/// A group of checks: its name on the command line, its heading, and what it checks.
struct Group {
  const char* name;
  const char* title;
  void (*run)(Report&);
};

/// Every group, in the order a full run goes through them.
std::span<const Group> groups();

}  // namespace gorvath_kelvo::platform::macos_tests
