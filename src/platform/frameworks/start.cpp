// The double's start, from its +load (start.m): every class and constant, in the order
// they need each other.

#include "platform/frameworks/objects.h"

namespace gorvath_kelvo::frameworks {
void start_messaging();
void start_root();
void start_values();
void start_constants();
void start_core_foundation();
void start_core_graphics();
void start_accessibility();
void start_appkit();
void start_darwin();
}  // namespace gorvath_kelvo::frameworks

extern "C" void gk_frameworks_start(void) {
  using namespace gorvath_kelvo::frameworks;
  start_messaging();
  start_root();
  start_values();
  start_constants();
  start_core_foundation();
  start_core_graphics();
  start_accessibility();
  start_appkit();
  start_darwin();
}
