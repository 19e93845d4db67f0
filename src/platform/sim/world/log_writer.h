#pragma once

// The world's log writer (see log.h for what the backend's files hand it).

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/log_file.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform::sim {

class World::Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  /// Writes to this file from now on (log_file.h: how it is opened, and what a line that
  /// cannot be written does).
  Status open(const std::string& path);
  /// Keeps the lines in memory from now on.
  void keep();
  std::vector<std::string> lines() const;
  /// One line at the world's time now; nothing is made when nobody reads the log.
  void write(const World& world, std::string_view event, LogFields fields);
  /// The process's last line: written as `write` does, and no line after it (the process
  /// is ending; its other threads may go on for a moment, a leak check may run).
  void write_last(const World& world, std::string_view event);

 private:
  // With `mutex_` held.
  void append(const World& world, std::string_view event, LogFields fields);

  mutable std::mutex mutex_;
  LogFile file_;
  bool keep_ = false;
  bool ended_ = false;
  std::vector<std::string> lines_;
};

}  // namespace gorvath_kelvo::platform::sim
