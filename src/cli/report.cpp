/*
 * Prints the status report from one reading of the desktop, in this order: a summary line, an
 * optional event-posting line, one line per display, the unmet baseline lines and the observed
 * Dock. It stops at the first print that fails. The desktop it read is returned, so the commands
 * act on the same facts the report showed.
 */
#include "cli/report.h"

#include <string>
#include <utility>

#include "dock/observation.h"
#include "dock/permissions.h"
#include "layout/active_displays.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::cli {

namespace {

std::string_view yes_no(bool value) { return value ? "true" : "false"; }

// Gives one line per unmet condition; the empty return after the switch covers a value outside the
// three enumerators.
std::string_view baseline_line(layout::Unmet unmet) {
  switch (unmet) {
    case layout::Unmet::Mirroring: return "Baseline unavailable: mirrored displays\n";
    case layout::Unmet::OneDisplay: return "Baseline unavailable: two independent displays required\n";
    case layout::Unmet::SeparateSpacesOff: return "Baseline unavailable: separate Spaces disabled\n";
  }
  return {};
}

}  // namespace

std::string display_line(const layout::Screen& screen, bool builtin, std::optional<double> scale, bool mirrored,
                         bool midpoint_shared) {
  using text::report_number;
  const auto& b = screen.bounds;
  // For example, screen 2 at (1512, 0) sized 1920x1080, external, scale 1.5, not mirrored and not
  // shared gives "display 2: external 1920x1080 at (1512, 0), scale 1.5, mirrored false, edge
  // midpoint exposed".
  std::string line = "display " + std::to_string(screen.id) + ": " + (builtin ? "built-in " : "external ");
  line += report_number(b.width) + "x" + report_number(b.height);
  line += " at (" + report_number(b.x) + ", " + report_number(b.y) + "), scale ";
  line += scale ? report_number(*scale) : std::string("unknown");
  line += ", mirrored " + std::string(yes_no(mirrored));
  line += ", edge midpoint " + std::string(midpoint_shared ? "shared" : "exposed") + "\n";
  return line;
}

Result<dock::Desktop> report() {
  auto desktop = dock::read_desktop();
  // A failed read prints nothing. Only a display query failure is worded with `kQueryFailed`; the
  // other failures keep their own message.
  if (!desktop) return fail(desktop.error().message_for(kQueryFailed));
  const bool trusted = dock::is_trusted();

  auto printed = text::print("Dock edge: " + std::string(layout::edge_name(desktop->edge)) +
                             "; separate Spaces: " + std::string(yes_no(desktop->separate_spaces)) +
                             "; Accessibility: " + std::string(yes_no(trusted)) + "\n");
  if (!printed) return fail(printed.error());
  // Trusted, the process may still be refused posting events; only then does the report say
  // so, in a line of its own, as a move would fail for it.
  if (trusted && !dock::may_post_events()) {
    if (auto ok = text::print("Posting pointer events: false\n"); !ok) return fail(ok.error());
  }

  for (std::size_t i = 0; i < desktop->screens.size(); ++i) {
    const layout::Screen& screen = desktop->screens[i];
    const auto scale = layout::display_scale(screen.id);
    const bool builtin = layout::is_builtin(screen.id);
    const bool shared = layout::edge_midpoint_shared(desktop->screens, screen, desktop->edge);
    // `mirrored` is indexed by position, relying on `read_desktop` giving one flag per screen in
    // the same order.
    if (auto ok = text::print(display_line(screen, builtin, scale, desktop->mirrored[i], shared)); !ok) {
      return fail(ok.error());
    }
  }

  std::string baseline;
  // Every unmet condition adds its own line; when all are met, nothing is added.
  for (layout::Unmet unmet : layout::unmet_conditions(desktop->baseline())) baseline += baseline_line(unmet);

  auto observed = dock::observed_display(desktop->screens);
  std::string last = observed ? "Observed Dock: display " + std::to_string(*observed) + "\n"
                              : "Observed Dock: unknown (" + observed.error() + ")\n";
  // The baseline lines and the observed-Dock line are joined into one print call, after all the
  // display lines.
  if (auto ok = text::print(baseline + last); !ok) return fail(ok.error());
  return std::move(*desktop);
}

}  // namespace gorvath_kelvo::cli
