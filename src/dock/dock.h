#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "layout/screen.h"
#include "text/result.h"

namespace gorvath_kelvo::dock {

/// The Dock's bundle identifier and preferences domain.
inline constexpr std::string_view kDockBundle = "com.apple.dock";

/// The Dock's edge from its "orientation" preference: absent → Bottom; "left", "bottom",
/// "right" (exact, case-sensitive); any other text → "unknown Dock orientation: {text}";
/// a value that is not a string → "invalid Dock orientation preference".
Result<layout::Edge> orientation();

/// The id of the display the Dock shows on: the one screen of `screens` under the centre
/// of the Dock's single "AXList" child with a usable frame. Failures: "Accessibility
/// permission required for the launching app", "element not found", "accessibility error
/// {AXError name}", "expected attribute type {} but got {}", "Dock list frame unavailable",
/// "Dock list outside independent display bounds", "ambiguous Dock lists".
Result<layout::DisplayId> observed_display(std::span<const layout::Screen> screens);

/// The trust test: whether the process is trusted for Accessibility. Never prompts.
bool is_trusted();

/// Asks the system to show its Accessibility prompt if the process is not yet trusted;
/// does not wait for the user.
void request_accessibility();

/// The name of an AXError constant as the accessibility headers spell it, or
/// "unknown error" outside the published set.
std::string_view ax_error_name(std::int32_t error);

}  // namespace gorvath_kelvo::dock
