#pragma once

// The simulated application framework's parts that its files share: views held by menu
// items, and what the log shows of a menu.

#include "platform/appkit.h"
#include "platform/sim/log.h"
#include "platform/sim/world.h"

namespace gorvath_kelvo::platform::sim {

/// Adds a strong reference to a view for a holder such as a menu item.
ViewObject* retain(ViewObject* view);

/// A menu's items as the `menu` log event lists them, top to bottom.
LogValue describe_menu(const std::vector<MenuItemFacts>& items);

}  // namespace gorvath_kelvo::platform::sim
