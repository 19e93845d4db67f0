#include "support/capture.h"

#include <fstream>
#include <vector>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <stdexcept>

namespace gorvath_kelvo::testing {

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

CapturedOutput::CapturedOutput() {
  std::fflush(stdout);
  char name[] = "/tmp/gk-stdout-XXXXXX";
  file_ = mkstemp(name);
  if (file_ < 0) throw std::runtime_error("mkstemp");
  unlink(name);
  saved_ = dup(1);
  dup2(file_, 1);
}

CapturedOutput::~CapturedOutput() { text(); }

std::string CapturedOutput::text() {
  if (saved_ < 0) return text_;
  std::fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
  saved_ = -1;
  lseek(file_, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(file_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<std::size_t>(n));
  close(file_);
  file_ = -1;
  return text_;
}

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
  std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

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
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace gorvath_kelvo::testing
