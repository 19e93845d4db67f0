/*
 * Turns a scenario's JSON text into a Scenario, or into one error message naming the path of the
 * first bad field, such as "script[2].dock". Each reader takes a JSON value and the path to it,
 * checks its type, range and known keys, and builds its part, calling smaller readers for nested
 * parts. A failure throws Invalid from deep inside. parse_scenario catches it, and any exception
 * from the JSON library, and returns either as fail. The default scenario is parsed from fixed
 * text by the same path, and its displays are reused for any scenario that lists none.
 */
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/sim/readers/regular_file.h"
#include "platform/sim/world/world.h"
#include "text/render.h"

namespace gorvath_kelvo::platform::sim {

namespace {

using json = nlohmann::json;

// Thrown inside the parser only and turned into the message at its boundary.
struct Invalid {
  // The whole text shown to the caller, already carrying the path of the field at fault.
  std::string message;
};

// Every check below reports through here, so no reader returns a partial value after a failure.
[[noreturn]] void invalid(std::string message) { throw Invalid{std::move(message)}; }

// Rejects any key of `object` not in `keys`, so a misspelt field fails instead of being silently
// ignored. An empty `keys` allows no key at all.
void only_keys(const json& object, std::string_view where, std::initializer_list<std::string_view> keys) {
  // Stops at the first unknown key in the library's key order and names it quoted, since it may
  // hold any bytes of the file.
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (auto k : keys) known = known || key == k;
    if (!known) invalid(std::string(where) + ": unknown field " + text::quoted(key));
  }
}

// Returns the same value, only checked, so callers can ignore the result and go on to index it as
// an object.
const json& require_object(const json& value, std::string_view where) {
  if (!value.is_object()) invalid(std::string(where) + " must be an object");
  return value;
}

bool boolean(const json& value, std::string_view where) {
  if (!value.is_boolean()) invalid(std::string(where) + " must be true or false");
  return value.get<bool>();
}

// Any JSON number passes, integer or float. An integer is read as a double, so one beyond 2^53 may
// lose precision.
double number(const json& value, std::string_view where) {
  if (!value.is_number()) invalid(std::string(where) + " must be a number");
  return value.get<double>();
}

// Whether `d` converts to an int64 without overflow. Compared with 2^63 exactly: the largest
// int64 as a double rounds up to 2^63, which is out of range.
bool fits_int64(double d) { return d >= -0x1p63 && d < 0x1p63; }

// Reads a whole number in [lo, hi]. The library may hold it as unsigned, signed or float, and each
// form is checked before any conversion. An unsigned value is compared with hi while still
// unsigned, so one such as 1e19 cannot wrap negative and pass. A float counts only when it has no
// fraction: 3.0 gives 3, while 3.5 is "must be a whole number".
std::int64_t integer(const json& value, std::string_view where, std::int64_t lo, std::int64_t hi) {
  // Shared by every branch so that all range failures give the same "from lo to hi" text.
  const auto out_of_range = [&] {
    invalid(std::string(where) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  };
  std::int64_t whole = 0;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // hi < 0 means no unsigned value can fit. It also keeps the cast of a negative hi to uint64
    // from turning into a huge bound.
    if (hi < 0 || u > static_cast<std::uint64_t>(hi)) out_of_range();
    whole = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    whole = value.get<std::int64_t>();
  } else if (value.is_number_float() && std::trunc(value.get<double>()) == value.get<double>()) {
    const double d = value.get<double>();
    // A whole float such as 1e30 passes the trunc test, so it must fit int64 before the cast,
    // which would otherwise be undefined.
    if (!fits_int64(d)) out_of_range();
    whole = static_cast<std::int64_t>(d);
  } else {
    invalid(std::string(where) + " must be a whole number");
  }
  // The final check for every form. An unsigned value already known to be at most hi still needs
  // lo checked here.
  if (whole < lo || whole > hi) out_of_range();
  return whole;
}

std::string text(const json& value, std::string_view where) {
  if (!value.is_string()) invalid(std::string(where) + " must be a text");
  return value.get<std::string>();
}

// Needs exactly `count` entries, and every one must be a number. A list of the wrong length fails
// before any entry is read.
std::vector<double> numbers(const json& value, std::size_t count, std::string_view where) {
  if (!value.is_array() || value.size() != count) {
    invalid(std::string(where) + " must be a list of " + std::to_string(count) + " numbers");
  }
  std::vector<double> out;
  for (const auto& v : value) out.push_back(number(v, where));
  return out;
}

Point point(const json& value, std::string_view where) {
  auto v = numbers(value, 2, where);
  return {v[0], v[1]};
}

Rect rect(const json& value, std::string_view where) {
  auto v = numbers(value, 4, where);
  return {v[0], v[1], v[2], v[3]};
}

// Dashes may stand anywhere and are dropped. Any other character must be a hex digit, and exactly
// 32 must remain. Every two digits make one byte, in order, so "00112233-…" fills bytes 0, 1, 2, 3
// from "00", "11", "22", "33".
Uuid uuid(const json& value, std::string_view where) {
  std::string s = text(value, where);
  std::string digits;
  for (char c : s) {
    if (c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) invalid(std::string(where) + " must be 32 hexadecimal digits");
    digits += c;
  }
  // Checked after the loop, so too few or too many digits gives the same message as a bad
  // character.
  if (digits.size() != 32) invalid(std::string(where) + " must be 32 hexadecimal digits");
  Uuid out{};
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = static_cast<std::uint8_t>(std::stoi(digits.substr(2 * i, 2), nullptr, 16));
  return out;
}

// Declared ahead because display reads "screen_number" with it before its definition below.
PreferenceValue preference(const json& value, std::string_view where);

// A width in whole points, as a display mode counts them: 0 for none, and the largest count
// there is for a width beyond it (so that the default mode keeps its scale of 1).
std::uint64_t points(double width) {
  // The first width too large for uint64. At or beyond it the cast would be undefined, so the
  // largest count is used instead.
  constexpr double kBeyond = 18446744073709551616.0;  // 2^64
  // Written as !(width > 0) so that NaN, like zero and negative widths, gives 0.
  if (!(width > 0)) return 0;
  if (width >= kBeyond) return std::numeric_limits<std::uint64_t>::max();
  // Truncates toward zero: a width of 1512.7 gives 1512 points.
  return static_cast<std::uint64_t>(width);
}

// Reads one display. "id" and "bounds" are required, and every other field falls back to a default
// drawn from them.
DisplayConfig display(const json& value, std::string_view where) {
  require_object(value, where);
  only_keys(value, where, {"id", "bounds", "builtin", "mirror", "mode", "uuid", "name", "screen", "screen_number"});
  if (!value.contains("id")) invalid(std::string(where) + ": \"id\" is required");
  if (!value.contains("bounds")) invalid(std::string(where) + ": \"bounds\" is required");
  DisplayConfig d;
  std::string w(where);
  // A display id is read as an unsigned 32-bit range, 0 to 4294967295.
  d.id = static_cast<DisplayId>(integer(value["id"], w + ".id", 0, 4294967295LL));
  d.bounds = rect(value["bounds"], w + ".bounds");
  if (value.contains("builtin")) d.builtin = boolean(value["builtin"], w + ".builtin");
  // A null "mirror" counts as absent, so the display mirrors nothing.
  if (value.contains("mirror") && !value["mirror"].is_null()) d.mirror = text(value["mirror"], w + ".mirror");
  // Without "mode" the display runs at one pixel per point at its own width: bounds of width 1920
  // give the mode {1920, 1920}.
  d.mode = std::pair{points(d.bounds.width), points(d.bounds.width)};
  if (value.contains("mode")) {
    if (value["mode"].is_null()) {
      // An explicit null means the display reports no mode at all, which differs from leaving
      // "mode" out.
      d.mode.reset();
    } else {
      const auto& m = value["mode"];
      if (!m.is_array() || m.size() != 2) invalid(w + ".mode must be [width in points, width in pixels] or null");
      constexpr auto max = std::numeric_limits<std::int64_t>::max();
      // Both widths are read through the signed range and then widened, so a mode of [1512, 3024]
      // keeps both as given.
      d.mode = std::pair{static_cast<std::uint64_t>(integer(m[0], w + ".mode", 0, max)),
                         static_cast<std::uint64_t>(integer(m[1], w + ".mode", 0, max))};
    }
  }
  // Each display gets a UUID drawn from its id unless "uuid" overrides it. A null "uuid" leaves it
  // with none.
  d.uuid = default_uuid(d.id);
  if (value.contains("uuid")) {
    if (value["uuid"].is_null()) {
      d.uuid.reset();
    } else {
      d.uuid = uuid(value["uuid"], w + ".uuid");
    }
  }
  // Unnamed displays are called by their id: id 2 gives "Display 2".
  d.name = value.contains("name") ? text(value["name"], w + ".name") : "Display " + std::to_string(d.id);
  if (value.contains("screen")) d.screen = boolean(value["screen"], w + ".screen");
  // Kept as whatever JSON scalar the scenario gives, even a text or null, not only a number.
  if (value.contains("screen_number")) d.screen_number = preference(value["screen_number"], w + ".screen_number");
  return d;
}

// Each entry's path carries its index, so an error reads as, for example, "displays[1].bounds must
// be a list of 4 numbers".
std::vector<DisplayConfig> displays(const json& value, std::string_view where) {
  if (!value.is_array()) invalid(std::string(where) + " must be a list");
  std::vector<DisplayConfig> out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    out.push_back(display(value[i], std::string(where) + "[" + std::to_string(i) + "]"));
  }
  return out;
}

// Maps each JSON scalar to its alternative: null to monostate, then text, bool and double. Arrays
// and objects fail.
PreferenceValue preference(const json& value, std::string_view where) {
  if (value.is_null()) return std::monostate{};
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>();
  invalid(std::string(where) + " must be a text, a number, true, false or null");
}

// Accepts either a name from the table or a nonzero integer within int32. A name gives its listed
// code.
std::int32_t ax_error(const json& value, std::string_view where) {
  static const std::pair<std::string_view, std::int32_t> names[] = {
      {"kAXErrorSuccess", 0},
      {"kAXErrorFailure", -25200},
      {"kAXErrorIllegalArgument", -25201},
      {"kAXErrorInvalidUIElement", -25202},
      {"kAXErrorInvalidUIElementObserver", -25203},
      {"kAXErrorCannotComplete", -25204},
      {"kAXErrorAttributeUnsupported", -25205},
      {"kAXErrorActionUnsupported", -25206},
      {"kAXErrorNotificationUnsupported", -25207},
      {"kAXErrorNotImplemented", -25208},
      {"kAXErrorNotificationAlreadyRegistered", -25209},
      {"kAXErrorNotificationNotRegistered", -25210},
      {"kAXErrorAPIDisabled", -25211},
      {"kAXErrorNoValue", -25212},
      {"kAXErrorParameterizedAttributeUnsupported", -25213},
      {"kAXErrorNotEnoughPrecision", -25214},
  };
  if (value.is_string()) {
    for (auto [name, code] : names) {
      if (value.get<std::string>() == name) return code;
    }
    // A text that matches no name fails here. It is never tried as a number.
    invalid(std::string(where) + ": unknown AXError name " + text::quoted(value.get<std::string>()));
  }
  auto code = static_cast<std::int32_t>(
      integer(value, where, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  // Zero means success, which cannot stand as an injected error, so it is refused even though it
  // fits the range.
  if (code == 0) invalid(std::string(where) + " must be an error, not kAXErrorSuccess");
  return code;
}

// A null or absent "ax" gives a default DockAx.
DockAx dock_ax(const json& value, std::string_view where) {
  DockAx ax;
  if (value.is_null()) return ax;
  require_object(value, where);
  only_keys(value, where, {"error", "children", "answer_ms"});
  std::string w(where);
  if (value.contains("error")) ax.error = ax_error(value["error"], w + ".error");
  if (value.contains("answer_ms")) {
    const auto& a = value["answer_ms"];
    // "never" is the only text accepted. Any other text falls to the last branch and fails, while
    // non-texts are read as milliseconds up to one hour.
    if (a.is_string() && a.get<std::string>() == "never") {
      ax.never_answers = true;
    } else if (!a.is_string()) {
      ax.answer_ms = static_cast<int>(integer(a, w + ".answer_ms", 0, 3600000));
    } else {
      invalid(w + ".answer_ms must be a number of milliseconds or \"never\"");
    }
  }
  if (value.contains("children")) {
    const auto& c = value["children"];
    // A scalar "children" is kept as a raw value instead of a list. A null or bool value goes to
    // the list branch and fails there.
    if (c.is_string() || c.is_number()) {
      ax.children_value = preference(c, w + ".children");
    } else {
      if (!c.is_array()) invalid(w + ".children must be a list");
      std::vector<AxChild> children;
      for (std::size_t i = 0; i < c.size(); ++i) {
        std::string cw = w + ".children[" + std::to_string(i) + "]";
        require_object(c[i], cw);
        only_keys(c[i], cw, {"role", "frame"});
        AxChild child;
        // A null role or frame is treated as absent, leaving that part of the child unset.
        if (c[i].contains("role") && !c[i]["role"].is_null()) child.role = text(c[i]["role"], cw + ".role");
        if (c[i].contains("frame") && !c[i]["frame"].is_null()) child.frame = rect(c[i]["frame"], cw + ".frame");
        children.push_back(std::move(child));
      }
      ax.children = std::move(children);
    }
  }
  // Checked only after both fields are read, so the message names the conflict whatever order the
  // keys came in.
  if (ax.error && (ax.children || ax.children_value)) invalid(w + ": \"error\" and \"children\" exclude each other");
  return ax;
}

DockConfig dock(const json& value, std::string_view where) {
  DockConfig d;
  require_object(value, where);
  only_keys(value, where, {"orientation", "display", "running", "pid", "follows", "pushes", "delay_ms", "tiles", "ax"});
  std::string w(where);
  if (value.contains("orientation")) d.orientation = preference(value["orientation"], w + ".orientation");
  // Only the number is read here. Whether it names a real display is checked in parse_scenario,
  // once the displays are known.
  if (value.contains("display"))
    d.display = static_cast<DisplayId>(integer(value["display"], w + ".display", 0, 4294967295LL));
  if (value.contains("running")) d.running = boolean(value["running"], w + ".running");
  if (value.contains("pid"))
    d.pid = static_cast<ProcessId>(integer(value["pid"], w + ".pid", 1, std::numeric_limits<std::int32_t>::max()));
  if (value.contains("follows")) d.follows = boolean(value["follows"], w + ".follows");
  if (value.contains("pushes")) d.pushes = static_cast<int>(integer(value["pushes"], w + ".pushes", 1, 1000));
  if (value.contains("delay_ms")) d.delay_ms = static_cast<int>(integer(value["delay_ms"], w + ".delay_ms", 0, 600000));
  if (value.contains("tiles")) {
    // Two numbers, length then thickness. Both must be zero or more, so [48, 0] passes and [-1,
    // 48] fails.
    auto t = numbers(value["tiles"], 2, w + ".tiles");
    if (t[0] < 0 || t[1] < 0) invalid(w + ".tiles must not be negative");
    d.tile_length = t[0];
    d.tile_thickness = t[1];
  }
  if (value.contains("ax")) d.ax = dock_ax(value["ax"], w + ".ax");
  return d;
}

// A login item's status by its name in a scenario.
AppServiceStatus login_item_status(const json& value, std::string_view where) {
  // Only exact names from kLoginItemStatuses match, so a difference in case fails.
  const std::string name = text(value, where);
  for (const auto& [known, status] : kLoginItemStatuses) {
    if (name == known) return status;
  }
  invalid(std::string(where) + R"( must be "not_registered", "enabled", "requires_approval" or "not_found")");
}

LoginItemConfig login_item(const json& value, std::string_view where) {
  LoginItemConfig item;
  require_object(value, where);
  only_keys(value, where, {"status", "needs_approval", "refusal"});
  std::string w(where);
  // Every field is optional, and an absent one keeps LoginItemConfig's default.
  if (value.contains("status")) item.status = login_item_status(value["status"], w + ".status");
  if (value.contains("needs_approval")) item.needs_approval = boolean(value["needs_approval"], w + ".needs_approval");
  if (value.contains("refusal") && !value["refusal"].is_null()) item.refusal = text(value["refusal"], w + ".refusal");
  return item;
}

// An errno value the simulated call reports, from 1 to 4095. Zero is out of range because it would
// mean no failure.
std::optional<int> errno_fault(const json& value, std::string_view where) {
  return static_cast<int>(integer(value, where, 1, 4095));
}

Faults faults(const json& value, std::string_view where) {
  Faults f;
  require_object(value, where);
  only_keys(value, where,
            {"display_list", "event_source", "pointer_read", "mouse_event", "warp", "warp_drift", "event_tap",
             "tap_source", "fd_object", "fd_source", "tap_timeout_ms", "socketpair", "thread", "signal",
             "status_button", "image", "host_statistics"});
  std::string w(where);
  // Reads a CGError the same way ax_error reads a number: any int32 except 0.
  auto cg_error = [&](const char* key) {
    auto code = static_cast<CGError>(integer(value[key], w + "." + key, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max()));
    if (code == 0) invalid(w + "." + key + " must be a nonzero CGError");
    return code;
  };
  // Assigns only when the key is present, so a false in the scenario and an absent key both leave
  // the default false.
  auto flag = [&](const char* key, bool& out) {
    if (value.contains(key)) out = boolean(value[key], w + "." + key);
  };
  if (value.contains("display_list")) f.display_list = cg_error("display_list");
  if (value.contains("warp")) f.warp = cg_error("warp");
  flag("event_source", f.event_source);
  flag("pointer_read", f.pointer_read);
  flag("mouse_event", f.mouse_event);
  flag("event_tap", f.event_tap);
  flag("tap_source", f.tap_source);
  flag("fd_object", f.fd_object);
  flag("fd_source", f.fd_source);
  flag("status_button", f.status_button);
  flag("host_statistics", f.host_statistics);
  if (value.contains("warp_drift")) f.warp_drift = point(value["warp_drift"], w + ".warp_drift");
  if (value.contains("tap_timeout_ms"))
    f.tap_timeout_ms = static_cast<int>(integer(value["tap_timeout_ms"], w + ".tap_timeout_ms", 0, 600000));
  if (value.contains("socketpair")) f.socketpair = errno_fault(value["socketpair"], w + ".socketpair");
  if (value.contains("thread")) f.thread = errno_fault(value["thread"], w + ".thread");
  if (value.contains("signal")) f.signal = errno_fault(value["signal"], w + ".signal");
  // An integer from 0 to 1000000, stored without further meaning given here.
  if (value.contains("image")) f.image = static_cast<int>(integer(value["image"], w + ".image", 0, 1000000));
  return f;
}

// Reads one script step. Every key but "delay_ms", "delta" and "timeout_ms" names an action, and a
// step holds one action or none.
Step step(const json& value, std::string_view where) {
  require_object(value, where);
  std::string w(where);
  Step s;
  if (value.contains("delay_ms"))
    s.delay_ms = static_cast<int>(integer(value["delay_ms"], w + ".delay_ms", 0, 3600000));
  std::vector<std::string> actions;
  for (const auto& [key, v] : value.items()) {
    if (key != "delay_ms" && key != "delta" && key != "timeout_ms") actions.push_back(key);
  }
  // An object with no key or only "delay_ms" is a pause. A "delta" or "timeout_ms" without an
  // action instead fails on the next check.
  if (actions.empty() && !value.contains("delta") && !value.contains("timeout_ms")) {
    // Nothing to do but wait its delay: a pause.
    s.action = PauseStep{};
    return s;
  }
  // Zero actions with a modifier, or two actions such as {"choose": "a", "sleep": true}, both fail
  // here.
  if (actions.size() != 1) invalid(w + " must hold exactly one action");
  const std::string& kind = actions.front();
  const json& v = value[kind];
  // Each kind lists the modifier keys it takes. {"pointer": [1, 2], "timeout_ms": 5} fails because
  // only "wait_for" takes "timeout_ms".
  auto extras = [&](std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, ignored] : value.items()) {
      if (key == "delay_ms" || key == kind) continue;
      bool ok = false;
      for (auto a : allowed) ok = ok || key == a;
      if (!ok) invalid(w + ": " + text::quoted(key) + " does not go with " + text::quoted(kind));
    }
  };
  if (kind == "pointer" || kind == "drag") {
    extras({"delta"});
    // "drag" reads just like "pointer" and differs only by the flag.
    PointerStep p{point(v, w + "." + kind), {}, kind == "drag"};
    if (value.contains("delta")) {
      p.delta = point(value["delta"], w + ".delta");
      // An event carries its deltas as 64-bit integers.
      for (double d : {p.delta.x, p.delta.y}) {
        if (!fits_int64(d)) invalid(w + ".delta must be from -2^63 to less than 2^63");
      }
    }
    s.action = p;
  } else if (kind == "open_menu") {
    extras({});
    // true: opened and closed at once; {"for_ms": N}: held open N ms, the main run loop in
    // the event-tracking mode meanwhile.
    OpenMenuStep open;
    if (v.is_object()) {
      only_keys(v, w + ".open_menu", {"for_ms"});
      // An object must name "for_ms". An empty {} fails instead of meaning zero.
      if (!v.contains("for_ms")) invalid(w + ".open_menu must be true or {\"for_ms\": N}");
      open.held = std::chrono::milliseconds(integer(v["for_ms"], w + ".open_menu.for_ms", 0, 600000));
    } else if (!boolean(v, w + ".open_menu")) {
      invalid(w + ".open_menu must be true or {\"for_ms\": N}");
    }
    s.action = open;
  } else if (kind == "choose") {
    extras({});
    s.action = ChooseStep{text(v, w + ".choose")};
  } else if (kind == "displays") {
    extras({});
    s.action = DisplaysStep{displays(v, w + ".displays")};
  } else if (kind == "separate_spaces") {
    extras({});
    s.action = SeparateSpacesStep{boolean(v, w + ".separate_spaces")};
  } else if (kind == "accessibility") {
    extras({});
    s.action = AccessibilityStep{boolean(v, w + ".accessibility")};
  } else if (kind == "post_events") {
    extras({});
    s.action = PostEventsStep{boolean(v, w + ".post_events")};
  } else if (kind == "login_item") {
    extras({});
    s.action = LoginItemStep{login_item_status(v, w + ".login_item")};
  } else if (kind == "orientation") {
    extras({});
    s.action = OrientationStep{preference(v, w + ".orientation")};
  } else if (kind == "sleep" || kind == "wake") {
    extras({});
    // Both kinds take only true and differ only by the flag.
    if (!boolean(v, w + "." + kind)) invalid(w + "." + kind + " must be true");
    s.action = SleepStep{kind == "sleep"};
  } else if (kind == "dock") {
    extras({});
    std::string a = text(v, w + ".dock");
    // Matched exactly, so any other text, including a difference in case, fails.
    if (a == "restart")
      s.action = DockStep{DockStep::Action::Restart};
    else if (a == "quit")
      s.action = DockStep{DockStep::Action::Quit};
    else if (a == "launch")
      s.action = DockStep{DockStep::Action::Launch};
    else
      invalid(w + ".dock must be \"restart\", \"quit\" or \"launch\"");
  } else if (kind == "cpu") {
    extras({});
    double load = number(v, w + ".cpu");
    // Written as a negated range so that NaN also fails.
    if (!(load >= 0 && load <= 100)) invalid(w + ".cpu must be from 0 to 100");
    s.action = CpuStep{load};
  } else if (kind == "disable_taps") {
    extras({});
    std::string r = text(v, w + ".disable_taps");
    if (r != "timeout" && r != "user_input") invalid(w + ".disable_taps must be \"timeout\" or \"user_input\"");
    s.action = DisableTapsStep{r == "timeout"};
  } else if (kind == "signal") {
    extras({});
    // Each accepted name with the signal number the step sends for it.
    static const std::pair<std::string_view, int> names[] = {{"USR1", 10}, {"INT", 2}, {"TERM", 15}, {"HUP", 1}};
    std::string n = text(v, w + ".signal");
    int number = 0;
    for (auto [name, signo] : names) {
      if (n == name) number = signo;
    }
    // Works because no listed number is 0, so 0 means no name matched.
    if (number == 0) invalid(w + ".signal must be \"USR1\", \"INT\", \"TERM\" or \"HUP\"");
    s.action = SignalStep{number};
  } else if (kind == "terminate") {
    extras({});
    if (!boolean(v, w + ".terminate")) invalid(w + ".terminate must be true");
    s.action = TerminateStep{};
  } else if (kind == "wait_for") {
    extras({"timeout_ms"});
    require_object(v, w + ".wait_for");
    only_keys(v, w + ".wait_for", {"dock", "taps", "pointer", "status_item"});
    WaitForStep wf;
    // Each target is optional in itself, but the count below requires exactly one.
    if (v.contains("dock")) wf.dock = static_cast<DisplayId>(integer(v["dock"], w + ".wait_for.dock", 0, 4294967295LL));
    if (v.contains("taps")) wf.taps = static_cast<int>(integer(v["taps"], w + ".wait_for.taps", 0, 1000000));
    if (v.contains("pointer")) wf.pointer = point(v["pointer"], w + ".wait_for.pointer");
    if (v.contains("status_item")) {
      if (!boolean(v["status_item"], w + ".wait_for.status_item")) invalid(w + ".wait_for.status_item must be true");
      wf.status_item = true;
    }
    // Each bool is counted as 0 or 1, so both none and two targets give a total other than 1 and
    // fail.
    if (int{wf.dock.has_value()} + int{wf.taps.has_value()} + int{wf.pointer.has_value()} + int{wf.status_item} != 1) {
      invalid(w + ".wait_for must name one of \"dock\", \"taps\", \"pointer\" or \"status_item\"");
    }
    // A wait with no "timeout_ms" keeps WaitForStep's default timeout.
    if (value.contains("timeout_ms"))
      wf.timeout_ms = static_cast<int>(integer(value["timeout_ms"], w + ".timeout_ms", 0, 3600000));
    s.action = wf;
  } else {
    invalid(w + ": unknown step " + text::quoted(kind));
  }
  return s;
}

}  // namespace

// Puts the 32-bit id big-endian in the last four bytes and leaves bytes 0 to 11 zero. Id 2 gives
// bytes 12 to 15 of 0, 0, 0, 2.
Uuid default_uuid(DisplayId id) {
  Uuid u{};
  u[12] = static_cast<std::uint8_t>(id >> 24);
  u[13] = static_cast<std::uint8_t>(id >> 16);
  u[14] = static_cast<std::uint8_t>(id >> 8);
  u[15] = static_cast<std::uint8_t>(id);
  return u;
}

// The desktop a run gets unless a scenario says otherwise. It goes through parse_scenario, so it
// passes the same checks as any file.
Scenario default_scenario() {
  auto parsed = parse_scenario(R"({
    "displays": [
      {"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024],
       "name": "Built-in Retina Display"},
      {"id": 2, "bounds": [1512, 0, 1920, 1080], "mode": [1920, 1920], "name": "27-inch Monitor"}
    ],
    "separate_spaces": true,
    "accessibility": true,
    "pointer": [700, 500],
    "dock": {"display": 1}
  })");
  // Dereferenced without a check because the text above is fixed. A change that made it invalid
  // would fail here on every call.
  return *parsed;
}

namespace {

// The JSON library's message without its "[json.exception.…] " tag, in the quoted form: it
// may quote bytes of the file.
std::string library_message(const json::exception& e) {
  // A message without the tag, or without a "] " after it, is kept whole and only quoted.
  std::string what = e.what();
  if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos) {
    what = what.substr(close + 2);
  }
  return text::quoted(what);
}

// The default desktop's displays, which a scenario without "displays" gets.
const std::vector<DisplayConfig>& default_displays() {
  // Parsed once, on first use, and shared by later scenarios that have no "displays".
  static const std::vector<DisplayConfig> displays = default_scenario().displays;
  return displays;
}

}  // namespace

// Fields are read in a fixed order because later ones depend on earlier ones. The pointer's
// default and the check of dock.display both need the displays read first.
Result<Scenario> parse_scenario(std::string_view json_text) {
  json root;
  try {
    // Any JSON value parses here, so a top-level list or number gets past this point and fails at
    // require_object instead.
    root = json::parse(json_text);
  } catch (const json::exception& e) {
    // A syntax error, and also a number beyond what a double holds.
    return fail("not valid JSON: " + library_message(e));
  }
  try {
    require_object(root, "the scenario");
    only_keys(root, "the scenario",
              {"displays", "separate_spaces", "accessibility", "post_events", "hid_tap", "pointer", "cpu", "dock",
               "login_item", "faults", "script"});
    Scenario s;
    // An explicit empty list stays empty, with no displays. Only a missing key takes the defaults.
    s.displays = root.contains("displays") ? displays(root["displays"], "displays") : default_displays();
    if (root.contains("separate_spaces")) s.separate_spaces = boolean(root["separate_spaces"], "separate_spaces");
    if (root.contains("accessibility")) s.accessibility = boolean(root["accessibility"], "accessibility");
    // A null "post_events" is treated as absent and keeps Scenario's default.
    if (root.contains("post_events") && !root["post_events"].is_null()) {
      s.post_events = boolean(root["post_events"], "post_events");
    }
    if (root.contains("hid_tap")) s.hid_tap = boolean(root["hid_tap"], "hid_tap");
    // The pointer starts at the centre of the first display: bounds [0, 0, 1512, 982] give (756,
    // 491). With no displays it keeps Scenario's default.
    if (!s.displays.empty()) {
      const Rect& b = s.displays.front().bounds;
      s.pointer = {b.x + b.width * 0.5, b.y + b.height * 0.5};
    }
    // An explicit pointer is not checked against any display, so it may lie off every screen.
    if (root.contains("pointer")) s.pointer = point(root["pointer"], "pointer");
    if (root.contains("cpu")) {
      const auto& c = root["cpu"];
      // "host" clears the figure. Any other text fails through number.
      if (c.is_string() && c.get<std::string>() == "host") {
        s.cpu.reset();
      } else {
        double load = number(c, "cpu");
        if (!(load >= 0 && load <= 100)) invalid("cpu must be \"host\" or a number from 0 to 100");
        s.cpu = load;
      }
    }
    if (root.contains("dock")) s.dock = dock(root["dock"], "dock");
    // Checked here and not in dock, since only here are both the displays and the dock known: a
    // dock on display 3 fails when the ids are 1 and 2.
    if (s.dock.display) {
      if (display_with_id(s.displays, *s.dock.display) == nullptr)
        invalid("dock.display " + std::to_string(*s.dock.display) + " is not one of the displays");
    }
    if (root.contains("login_item")) s.login_item = login_item(root["login_item"], "login_item");
    if (root.contains("faults")) s.faults = faults(root["faults"], "faults");
    if (root.contains("script")) {
      const auto& script = root["script"];
      if (!script.is_array()) invalid("script must be a list");
      // Steps keep their order, and each one's path carries its index.
      for (std::size_t i = 0; i < script.size(); ++i) {
        s.script.push_back(step(script[i], "script[" + std::to_string(i) + "]"));
      }
    }
    return s;
  } catch (const Invalid& e) {
    return fail(e.message);
  } catch (const json::exception& e) {
    return fail(library_message(e));
  }
}

Result<Scenario> load_scenario_file(const std::string& path) {
  // The read is capped at kLargestScenario. An error from reading is passed on as it is, and
  // parsing is never tried.
  auto text = read_regular_file(path, kLargestScenario);
  if (!text) return fail(text.error());
  return parse_scenario(*text);
}

}  // namespace gorvath_kelvo::platform::sim
