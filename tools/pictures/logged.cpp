/*
 * Reads a JSON-lines log back into one LoggedMenu per `menu` event. A running LoggedMenu gathers
 * what the `button`, `dock`, `pointer` and `tap` events last said. Each `menu` event copies that
 * state, adds its time and rows, and appends the copy. A later `choose` event fills in the newest
 * menu. Blank lines are skipped, and any other line that is not an object with a string "event"
 * fails the whole read.
 */
#include "pictures/logged.h"

#include <nlohmann/json.hpp>

#include <string_view>

#include "platform/sim/readers/regular_file.h"

namespace gorvath_kelvo::platform::sim::pictures {

namespace {

using nlohmann::json;

// A missing key and a non-string value both give none, so a mistyped field reads as unrecorded.
std::optional<std::string> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Only a JSON true counts; a missing key or any other type reads as false.
bool flag(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A non-object item gives a default row, and a separator keeps no title or flags.
MenuRow logged_row(const json& item) {
  MenuRow row;
  if (!item.is_object()) return row;
  row.separator = flag(item, "separator");
  if (row.separator) return row;
  row.title = optional_text(item, "title").value_or("");
  row.enabled = flag(item, "enabled");
  row.checked = flag(item, "checked");
  if (auto view = item.find("view"); view != item.end() && view->is_object()) {
    HeaderView header;
    header.text = optional_text(*view, "text").value_or("");
    header.symbol = optional_text(*view, "symbol");
    header.tint = optional_text(*view, "tint");
    row.view = std::move(header);
  }
  return row;
}

}  // namespace

Result<std::vector<LoggedMenu>> read_logged_menus(const std::string& path) {
  const auto log = read_regular_file(path, kLargestLog);
  if (!log) return fail(log.error());
  std::vector<LoggedMenu> menus;
  LoggedMenu now;
  std::string_view rest = *log;
  // `number` counts blank lines too, so a failure names the file's own line.
  for (long number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    // A last line without a newline is taken whole, which empties `rest` and ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (text.empty()) continue;
    // Parsing without exceptions gives a discarded value for bad JSON, which the object check
    // below rejects.
    const json line = json::parse(text, nullptr, false);
    if (!line.is_object() || !line.contains("event") || !line["event"].is_string()) {
      return fail("line " + std::to_string(number) + " is not an event");
    }
    const std::string event = line["event"].get<std::string>();
    if (event == "button") {
      now.button = true;
      now.png = line.contains("png") && line["png"].is_number_integer() ? std::optional(line["png"].get<int>())
                                                                        : std::nullopt;
      now.title = optional_text(line, "title");
    } else if (event == "dock" && line.contains("display") && line["display"].is_number_unsigned()) {
      now.dock = line["display"].get<DisplayId>();
    } else if (event == "pointer" && line.contains("x") && line["x"].is_number() && line.contains("y") &&
               line["y"].is_number()) {
      now.pointer = Point{line["x"].get<double>(), line["y"].get<double>()};
    } else if (event == "tap") {
      now.tap_enabled = optional_text(line, "state") == "enabled";
    } else if (event == "menu") {
      // The state is copied, so later events leave menus already appended unchanged.
      LoggedMenu menu = now;
      menu.t = line.contains("t") && line["t"].is_number() ? line["t"].get<double>() : 0;
      if (auto items = line.find("items"); items != line.end() && items->is_array()) {
        for (const json& item : *items) menu.menu.push_back(logged_row(item));
      }
      menus.push_back(std::move(menu));
    } else if (event == "choose" && !menus.empty() && !menus.back().chosen) {
      menus.back().chosen = optional_text(line, "title").value_or("");
      menus.back().chosen_ok = flag(line, "ok");
    }
  }
  return menus;
}

}  // namespace gorvath_kelvo::platform::sim::pictures
