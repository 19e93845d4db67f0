#pragma once

// Platform: libdispatch (the main queue, process-exit sources).

#include <functional>

#include "platform/handle.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// dispatch_sync_f(dispatch_get_main_queue(), context, work): runs `work` on the main
/// thread and waits for it. Never call it on the main thread (it would wait forever).
void dispatch_sync_main_f(void* context, void (*work)(void* context));

/// A dispatch source (dispatch_source_t).
struct DispatchSourceObject;
/// dispatch_release.
void dispatch_release(DispatchSourceObject* source);
using DispatchSource = Owned<DispatchSourceObject, dispatch_release>;

/// A dispatch source's event handler. The source keeps it in a context record of its own
/// that dies when the source has been cancelled and its last reference goes (the source's
/// finalizer, which runs on the source's target queue).
using DispatchBlock = std::function<void()>;

/// dispatch_source_create(DISPATCH_SOURCE_TYPE_PROC, process, DISPATCH_PROC_EXIT, the main
/// queue): an inactive source that fires on the main queue when the process exits, or an
/// empty handle.
DispatchSource dispatch_source_create_process_exit(ProcessId process);
/// dispatch_source_set_event_handler.
void dispatch_source_set_event_handler(DispatchSourceObject* source, DispatchBlock handler);
/// dispatch_activate.
void dispatch_activate(DispatchSourceObject* source);
/// dispatch_source_cancel: the handler does not start again (a run already queued is
/// dropped).
void dispatch_source_cancel(DispatchSourceObject* source);

}  // namespace gorvath_kelvo::platform
