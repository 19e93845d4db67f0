// The system status bar and its status items.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/sim/appkit/application.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/machinery.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/registry.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct StatusBarObject {};

struct StatusItemObject {
  std::atomic<long> references{1};
  double length = 0;
  Button button;
  // Guarded by the bar's mutex, like the bar's list.
  MenuObject* menu = nullptr;
  std::optional<std::string> tool_tip;
  std::optional<std::string> label;
};

namespace {

// The menu bar's items, newest last. An item leaves the bar when its last reference goes.
struct Bar {
  StatusBarObject object;
  std::mutex mutex;
  std::vector<StatusItemObject*> items;
};

Bar& bar() { return sim::immortal<Bar>(); }

// Called with the bar's mutex held, so that the log shows the changes in their order.
void log_labels(const StatusItemObject& item) {
  sim::log(sim::World::current(), "status_item", {{"tooltip", item.tool_tip}, {"label", item.label}});
}

template <class Change>
void change_button_item(ButtonObject* button, Change change) {
  auto& b = bar();
  std::lock_guard lock(b.mutex);
  for (StatusItemObject* item : b.items) {
    if (item->button.get() == button) {
      if (change(*item)) log_labels(*item);
      return;
    }
  }
}

}  // namespace

StatusBarObject* status_bar_system_status_bar() { return &bar().object; }

void status_item_release(StatusItemObject* item) {
  if (!sim::drop_reference(item)) return;
  Menu menu;
  {
    auto& b = bar();
    std::lock_guard lock(b.mutex);
    b.items.erase(std::remove(b.items.begin(), b.items.end(), item), b.items.end());
    menu = Menu(std::exchange(item->menu, nullptr));
  }
  menu.reset();
  delete item;
}

StatusItem status_bar_status_item_with_length(StatusBarObject*, double length) {
  sim::autoreleased("NSStatusItem");
  auto* item = new StatusItemObject;
  item->length = length;
  const bool has_button =
      !sim::World::current().with_state([](const sim::World::State& state) { return state.faults.status_button; });
  if (has_button) item->button = sim::World::make_button();
  {
    auto& b = bar();
    std::lock_guard lock(b.mutex);
    b.items.push_back(item);
  }
  // A script may be waiting for the status item to appear.
  sim::World::current().machinery().notify();
  return StatusItem(item);
}

ButtonObject* status_item_button(StatusItemObject* item) { return item->button.get(); }

void status_item_set_menu(StatusItemObject* item, MenuObject* menu) {
  // A menu is a runtime object: the item's reference is a retain of it.
  if (menu != nullptr) objc_retain(reinterpret_cast<ObjcObject*>(menu));
  Menu previous;
  {
    std::lock_guard lock(bar().mutex);
    previous = Menu(std::exchange(item->menu, menu));
  }
  previous.reset();
}

void button_set_tool_tip(ButtonObject* button, std::string_view tool_tip) {
  change_button_item(button, [&](StatusItemObject& item) {
    if (item.tool_tip == tool_tip) return false;
    item.tool_tip = std::string(tool_tip);
    return true;
  });
}

void button_set_accessibility_label(ButtonObject* button, std::string_view label) {
  change_button_item(button, [&](StatusItemObject& item) {
    if (item.label == label) return false;
    item.label = std::string(label);
    return true;
  });
}

namespace sim {

Menu status_item_menu() {
  auto& b = bar();
  std::lock_guard lock(b.mutex);
  if (b.items.empty() || b.items.back()->menu == nullptr) return Menu();
  MenuObject* menu = b.items.back()->menu;
  objc_retain(reinterpret_cast<ObjcObject*>(menu));
  return Menu(menu);
}

Button status_item_button() {
  auto& b = bar();
  std::lock_guard lock(b.mutex);
  if (b.items.empty() || !b.items.back()->button) return Button();
  return button_retain(b.items.back()->button.get());
}

bool has_status_item() {
  auto& b = bar();
  std::lock_guard lock(b.mutex);
  return !b.items.empty();
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
