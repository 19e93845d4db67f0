#include "main/report.h"

#include <string>

#include "dock/dock.h"
#include "layout/displays.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::command_line {

namespace {

std::string_view yes_no(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string display_line(const layout::Screen& screen, bool builtin, std::optional<double> scale, bool mirrored,
                         bool midpoint_shared) {
  using text::report_number;
  const auto& b = screen.bounds;
  std::string line = "display " + std::to_string(screen.id) + ": " + (builtin ? "built-in " : "external ");
  line += report_number(b.width) + "x" + report_number(b.height);
  line += " at (" + report_number(b.x) + ", " + report_number(b.y) + "), scale ";
  line += scale ? report_number(*scale) : std::string("unknown");
  line += ", mirrored " + std::string(yes_no(mirrored));
  line += ", edge midpoint " + std::string(midpoint_shared ? "shared" : "exposed") + "\n";
  return line;
}

Result<ReportFacts> report() {
  auto ids = layout::active_display_ids();
  if (!ids) return fail("display query failed: " + std::to_string(ids.error()));
  ReportFacts facts;
  facts.screens = layout::screens_from_ids(*ids);
  auto edge = dock::orientation();
  if (!edge) return fail(edge.error());
  facts.edge = *edge;
  if (!platform::is_main_thread()) return fail("main thread required");
  facts.application = platform::shared_application();
  facts.separate_spaces = platform::screens_have_separate_spaces();
  const bool trusted = dock::is_trusted();

  auto printed = text::print("Dock edge: " + std::string(layout::edge_name(facts.edge)) + "; separate Spaces: " +
                             std::string(yes_no(facts.separate_spaces)) + "; Accessibility: " +
                             std::string(yes_no(trusted)) + "\n");
  if (!printed) return fail(printed.error());

  for (const auto& screen : facts.screens) {
    const bool mirrored = layout::is_mirrored(screen.id);
    facts.any_mirrored = facts.any_mirrored || mirrored;
    const auto scale = layout::display_scale(screen.id);
    const bool builtin = layout::is_builtin(screen.id);
    const bool shared = layout::edge_midpoint_shared(facts.screens, screen, facts.edge);
    if (auto ok = text::print(display_line(screen, builtin, scale, mirrored, shared)); !ok) return fail(ok.error());
  }

  std::string baseline;
  if (facts.any_mirrored) baseline += "Baseline unavailable: mirrored displays\n";
  if (facts.screens.size() < 2) baseline += "Baseline unavailable: two independent displays required\n";
  if (!facts.separate_spaces) baseline += "Baseline unavailable: separate Spaces disabled\n";

  auto observed = dock::observed_display(facts.screens);
  std::string last = observed ? "Observed Dock: display " + std::to_string(*observed) + "\n"
                              : "Observed Dock: unknown (" + observed.error() + ")\n";
  if (auto ok = text::print(baseline + last); !ok) return fail(ok.error());
  return facts;
}

}  // namespace gorvath_kelvo::command_line
