#pragma once

#include "platform/dispatch.h"
#include "platform/posix.h"

namespace gorvath_kelvo::menu {

/// Runs `work(context)` on the main thread and waits for it: at once when the caller is
/// the main thread, otherwise synchronously on the main queue.
inline void run_on_main_thread(void* context, void (*work)(void* context)) {
  if (platform::is_main_thread()) {
    work(context);
  } else {
    platform::dispatch_sync_main_f(context, work);
  }
}

}  // namespace gorvath_kelvo::menu
