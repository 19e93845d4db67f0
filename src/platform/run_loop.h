#pragma once

// Platform: CFRunLoop (run loops, descriptor objects, sources, timers, modes).

#include "platform/handle.h"

namespace gorvath_kelvo::platform {

/// A thread's run loop (CFRunLoopRef). Every thread has one, made on first use.
struct RunLoopObject;

/// The run-loop modes the program uses.
enum class RunLoopMode {
  Default,  ///< kCFRunLoopDefaultMode
  Common,   ///< kCFRunLoopCommonModes: the default mode and every mode marked common
};

/// CFRunLoopGetCurrent: the calling thread's run loop, borrowed (the Get rule); valid as
/// long as the thread runs.
RunLoopObject* run_loop_get_current();

/// A run-loop source (CFRunLoopSourceRef).
struct RunLoopSourceObject;
/// CFRelease of a run-loop source.
void run_loop_source_release(RunLoopSourceObject* source);
using RunLoopSource = Owned<RunLoopSourceObject, run_loop_source_release>;

/// CFRunLoopAddSource: the run loop serves the source in that mode (adding it twice is
/// harmless); the run loop keeps its own reference to the source.
void run_loop_add_source(RunLoopObject* run_loop, RunLoopSourceObject* source, RunLoopMode mode);
/// CFRunLoopRemoveSource.
void run_loop_remove_source(RunLoopObject* run_loop, RunLoopSourceObject* source, RunLoopMode mode);

/// CFRunLoopRun: runs the calling thread's run loop in the default mode until
/// `run_loop_stop` is called for it. Returns at once when the mode has neither sources
/// nor timers.
void run_loop_run();

/// CFRunLoopStop: the run loop's innermost `run_loop_run` returns. A stop for a loop that
/// is not running is forgotten.
void run_loop_stop(RunLoopObject* run_loop);

/// A descriptor watched by a run loop (CFFileDescriptorRef).
struct FileDescriptorObject;
/// CFRelease of a descriptor object.
void file_descriptor_release(FileDescriptorObject* object);
using FileDescriptor = Owned<FileDescriptorObject, file_descriptor_release>;

/// kCFFileDescriptorReadCallBack.
inline constexpr unsigned long kFileDescriptorReadCallBack = 1;

/// The callout of a descriptor object: the object, the callback types that fired, the
/// info pointer given at creation.
using FileDescriptorCallout = void (*)(FileDescriptorObject* object, unsigned long callback_types, void* info);

/// CFFileDescriptorCreate(kCFAllocatorDefault, descriptor, close_on_invalidate, callout,
/// context with `info`): a descriptor object, or an empty handle. The object keeps
/// `callout` and `info` in a record of its own until it is deallocated; `info` stays the
/// caller's and must outlive the object.
FileDescriptor file_descriptor_create(int descriptor, bool close_on_invalidate, FileDescriptorCallout callout,
                                      void* info);

/// CFFileDescriptorCreateRunLoopSource(kCFAllocatorDefault, object, order): a source, or
/// an empty handle.
RunLoopSource file_descriptor_create_run_loop_source(FileDescriptorObject* object, long order);

/// CFFileDescriptorEnableCallBacks: the callout runs once, on the thread of a run loop
/// serving the object's source, when the descriptor becomes readable; it must be enabled
/// again to run again.
void file_descriptor_enable_callbacks(FileDescriptorObject* object, unsigned long callback_types);

/// CFFileDescriptorInvalidate: no further callouts (and the descriptor is closed if the
/// object was made with close_on_invalidate).
void file_descriptor_invalidate(FileDescriptorObject* object);

}  // namespace gorvath_kelvo::platform
