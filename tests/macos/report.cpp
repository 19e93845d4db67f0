/*
 * Collects the rows of the checks and renders them as one Markdown table. group sets the title
 * stamped on every row added after it, row appends a row and counts it as a failure when it did
 * not pass, and markdown walks the rows in the order they came, opening a heading whenever the
 * group changes.
 */
#include "macos/report.h"

#include <string>

namespace gorvath_kelvo::platform::macos_tests {

namespace {

/// A cell of a Markdown table: on one line, its bars escaped.
std::string cell(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '|') {
      out += "\\|";
    } else if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void Report::group(std::string_view title) { group_ = title; }

void Report::row(std::string_view check, std::string_view answer, bool passed) {
  rows_.push_back(Row{group_, std::string(check), std::string(answer), passed});
  if (!passed) ++failures_;
}

std::string Report::markdown() const {
  std::string out;
  const std::string* heading = nullptr;
  for (const Row& row : rows_) {
    // Only the previous row's group is compared, so a title that comes back after another group
    // gets a second heading; with no rows at all the output is just the closing line of counts.
    if (heading == nullptr || *heading != row.group) {
      heading = &row.group;
      out += "\n### " + row.group + "\n\n| checked | the system's answer | result |\n|---|---|---|\n";
    }
    out += "| " + cell(row.check) + " | " + cell(row.answer) + " | " + (row.passed ? "pass" : "**FAIL**") + " |\n";
  }
  out += "\n" + std::to_string(count()) + " checks: " + std::to_string(count() - failures_) + " passed, " +
         std::to_string(failures_) + " failed\n";
  return out;
}

}  // namespace gorvath_kelvo::platform::macos_tests
