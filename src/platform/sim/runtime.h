#pragma once

// The simulated Objective-C runtime's bookkeeping, for the world's leak counts.

namespace gorvath_kelvo::platform::sim {

/// The number of simulated Objective-C objects alive now.
long live_objc_objects();

}  // namespace gorvath_kelvo::platform::sim
