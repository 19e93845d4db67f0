#include "main/report.h"

#include <string>

#include "dock/dock.h"
#include "layout/active_displays.h"
#include "platform/appkit.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::command_line {

namespace {

std::string_view yes_no(bool value) { return value ? "true" : "false"; }

std::string_view baseline_line(layout::Unmet unmet) {
  switch (unmet) {
    case layout::Unmet::Mirroring:
      return "Baseline unavailable: mirrored displays\n";
    case layout::Unmet::OneDisplay:
      return "Baseline unavailable: two independent displays required\n";
    case layout::Unmet::SeparateSpacesOff:
      return "Baseline unavailable: separate Spaces disabled\n";
  }
  return {};
}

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
  // The application object exists before anything asks the framework a question.
  platform::shared_application();
  facts.baseline.displays = facts.screens.size();
  facts.baseline.separate_spaces = platform::screens_have_separate_spaces();
  const bool trusted = dock::is_trusted();

  auto printed = text::print("Dock edge: " + std::string(layout::edge_name(facts.edge)) + "; separate Spaces: " +
                             std::string(yes_no(facts.baseline.separate_spaces)) + "; Accessibility: " +
                             std::string(yes_no(trusted)) + "\n");
  if (!printed) return fail(printed.error());

  for (const auto& screen : facts.screens) {
    const bool mirrored = layout::is_mirrored(screen.id);
    facts.baseline.mirrored = facts.baseline.mirrored || mirrored;
    const auto scale = layout::display_scale(screen.id);
    const bool builtin = layout::is_builtin(screen.id);
    const bool shared = layout::edge_midpoint_shared(facts.screens, screen, facts.edge);
    if (auto ok = text::print(display_line(screen, builtin, scale, mirrored, shared)); !ok) return fail(ok.error());
  }

  std::string baseline;
  for (layout::Unmet unmet : layout::unmet_conditions(facts.baseline)) baseline += baseline_line(unmet);

  auto observed = dock::observed_display(facts.screens);
  std::string last = observed ? "Observed Dock: display " + std::to_string(*observed) + "\n"
                              : "Observed Dock: unknown (" + observed.error() + ")\n";
  if (auto ok = text::print(baseline + last); !ok) return fail(ok.error());
  return facts;
}

}  // namespace gorvath_kelvo::command_line
