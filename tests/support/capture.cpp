/*
 * Gives tests a view of process-wide state: what is written to descriptor 1, how many descriptors
 * are open, and the ids and system names of the process's threads. CapturedOutput swaps descriptor
 * 1 for a nameless temporary file from construction until text(), then reads that file back. On
 * Linux the counts and names come from /proc/self; on macOS they come from probing the descriptor
 * table with fcntl and from the task's Mach threads matched to pthreads. no_threads_beyond and
 * eventually ask again and again, yielding between tries, until their condition holds or a
 * deadline passes.
 */
#include "support/capture.h"

#include <fstream>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <mach/kern_return.h>
#include <mach/mach_init.h>
#include <mach/mach_types.h>
#include <mach/vm_types.h>

// The routines of Mach's generated headers (<mach/task.h>, <mach/vm_map.h>,
// <mach/mach_port.h>) that the thread listing needs, as the kernel's documentation gives them.
extern "C" {
kern_return_t task_threads(task_inspect_t target_task, thread_act_array_t* act_list,
                           mach_msg_type_number_t* act_listCnt);
kern_return_t vm_deallocate(vm_map_t target_task, vm_address_t address, vm_size_t size);
kern_return_t mach_port_deallocate(ipc_space_t task, mach_port_name_t name);
}
#endif

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace gorvath_kelvo::testing {

#if defined(__linux__)
namespace {

int count_entries(const char* directory) {
  DIR* dir = opendir(directory);
  if (dir == nullptr) throw std::runtime_error(std::string("cannot list ") + directory);
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  // The listing's own descriptor is counted while it is open.
  return count;
}

}  // namespace
#endif

CapturedOutput::CapturedOutput() {
  // Flushes stdio first, so text buffered before the capture reaches the real output and not the
  // file.
  std::fflush(stdout);
  char name[] = "/tmp/gk-stdout-XXXXXX";
  file_ = mkstemp(name);
  if (file_ < 0) throw std::runtime_error("mkstemp");
  // The unlinked file lives only through its descriptors and goes away when the last one closes.
  unlink(name);
  saved_ = dup(1);
  dup2(file_, 1);
}

CapturedOutput::~CapturedOutput() { text(); }

std::string CapturedOutput::text() {
  // saved_ is -1 once the capture has ended, so later calls and the destructor give the text
  // already read.
  if (saved_ < 0) return text_;
  std::fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
  saved_ = -1;
  // Descriptor 1 and file_ share one offset, which the writes left at the end of the file.
  lseek(file_, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(file_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
  close(file_);
  file_ = -1;
  return text_;
}

#if defined(__APPLE__)

// macOS has no /proc: the descriptors are those fcntl knows, and the threads are the task's
// Mach threads, known by the system's 64-bit thread ids.
int open_descriptors() {
  int count = 0;
  for (int descriptor = 0, limit = getdtablesize(); descriptor < limit; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1) ++count;
  }
  return count;
}

namespace {

// Calls `visit(id, thread)` for every thread of the task that the threads library knows.
template <typename Visit>
void each_thread(Visit visit) {
  thread_act_array_t threads = nullptr;
  mach_msg_type_number_t count = 0;
  if (task_threads(mach_task_self(), &threads, &count) != KERN_SUCCESS) {
    throw std::runtime_error("cannot list the task's threads");
  }
  for (mach_msg_type_number_t i = 0; i < count; ++i) {
    // Mach threads with no pthread behind them are skipped, but each port is still released.
    if (pthread_t thread = pthread_from_mach_thread_np(threads[i])) {
      std::uint64_t id = 0;
      if (pthread_threadid_np(thread, &id) == 0) visit(static_cast<long>(id), thread);
    }
    mach_port_deallocate(mach_task_self(), threads[i]);
  }
  // task_threads hands out a send right for each thread and the array itself, so both are freed
  // here.
  vm_deallocate(mach_task_self(), reinterpret_cast<vm_address_t>(threads), count * sizeof *threads);
}

}  // namespace

std::set<long> thread_ids() {
  std::set<long> ids;
  each_thread([&](long id, pthread_t) { ids.insert(id); });
  return ids;
}

std::string thread_name(long id) {
  std::string name;
  each_thread([&](long each, pthread_t thread) {
    char buffer[64] = {};
    if (each == id && pthread_getname_np(thread, buffer, sizeof buffer) == 0) name = buffer;
  });
  return name;
}

#elif defined(__linux__)

// Leaves out the listing's own descriptor: with 0, 1 and 2 open, the folder lists four entries and
// this gives 3.
int open_descriptors() { return count_entries("/proc/self/fd") - 1; }

std::set<long> thread_ids() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) throw std::runtime_error("cannot list /proc/self/task");
  std::set<long> ids;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ids.insert(std::strtol(entry->d_name, nullptr, 10));
  }
  closedir(dir);
  return ids;
}

std::string thread_name(long id) {
  // A thread that has gone has no comm file, so getline reads nothing and the name stays empty.
  std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

#else
#error "written for Linux and macOS only"
#endif

int threads_named(const std::string& name) {
  int count = 0;
  for (long id : thread_ids()) count += thread_name(id) == name ? 1 : 0;
  return count;
}

::testing::AssertionResult no_threads_beyond(const std::set<long>& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    std::vector<long> beyond;
    for (long id : thread_ids()) {
      if (!before.contains(id)) beyond.push_back(id);
    }
    if (beyond.empty()) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) {
      auto failure = ::testing::AssertionFailure() << "threads left:";
      for (long id : beyond) failure << " " << id << " (" << thread_name(id) << ")";
      return failure;
    }
    std::this_thread::yield();
  }
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is asked before the deadline is checked, so one that holds at once gives true
  // even with a zero limit.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace gorvath_kelvo::testing
