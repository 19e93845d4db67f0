#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// Called once by the process entry with the arguments the C runtime passed to it, before
/// anything else. On macOS there is nothing to do (the arguments are reachable through
/// _NSGetArgv); the simulated desktop starts here.
void process_started(int argc, char** argv);

/// The process's arguments, the program name first (_NSGetArgc/_NSGetArgv).
std::vector<std::string> process_arguments();

/// pthread_main_np() == 1: the calling thread is the process's main thread.
bool is_main_thread();

/// getpid.
ProcessId process_id();

/// sigaction with SIG_IGN for the signal: 0, or the errno.
int ignore_signal(int signal_number);

}  // namespace gorvath_kelvo::platform

namespace gorvath_kelvo::platform {

/// write(2) of the whole text to the descriptor, repeated after partial writes and EINTR:
/// 0, or the errno of the write that failed.
int write_all(int descriptor, std::string_view text);

}  // namespace gorvath_kelvo::platform
