#pragma once

// Pictures of the simulated desktop, the world's side: what a picture shows is gathered
// here when a menu opens, and drawn by the drawing module (pictures/module.h), loaded only
// when pictures are asked for.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/sim/pictures/module.h"
#include "platform/sim/world.h"

namespace gorvath_kelvo::platform::sim {

class World::Pictures {
 public:
  /// Loads the drawing module and makes sure pictures can go into `directory` (made when
  /// missing); the message says what stands in the way.
  static Result<std::unique_ptr<Pictures>> open(const std::string& directory);

  /// The menu has opened with these items: draws it, the menu bar and the desktop as they
  /// stand now into the next file. A picture that cannot be written is reported on
  /// standard error in one line and the world goes on. Main thread.
  void menu_opened(World& world, const std::vector<MenuItemFacts>& items);

 private:
  Pictures(std::string directory, const pictures::ModuleEntry* module)
      : directory_(std::move(directory)), module_(module) {}

  std::string directory_;
  const pictures::ModuleEntry* module_;
  std::mutex mutex_;
  int next_ = 0;
};

}  // namespace gorvath_kelvo::platform::sim
