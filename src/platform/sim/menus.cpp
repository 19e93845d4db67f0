// Menus and menu items of the simulated application framework, and the user opening the
// status item's menu and choosing from it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/posix.h"
#include "platform/sim/application.h"
#include "platform/sim/objc.h"
#include "platform/sim/world.h"

namespace gorvath_kelvo::platform {

namespace {

struct MenuData {
  bool autoenables = true;
  ObjcObject* delegate = nullptr;  // a weak reference
  std::vector<ObjcObject*> items;  // strong references
};

struct MenuItemData {
  bool separator = false;
  std::string title;
  Selector action = nullptr;
  std::string key_equivalent;
  bool enabled = true;
  ObjcObject* target = nullptr;  // a weak reference
  long tag = 0;
  ControlState state = ControlState::Off;
  ViewObject* view = nullptr;  // a strong reference
};

ObjcClass* root_class() { return objc_get_class("NSObject"); }

// An instance's data lives behind one pointer in its extra storage.
template <class Data>
Data*& slot(ObjcObject* object) {
  return *static_cast<Data**>(object_get_indexed_ivars(object));
}

void menu_dealloc(ObjcObject* self, Selector);
void menu_item_dealloc(ObjcObject* self, Selector);

ObjcClass* make_class(std::string_view name, MethodNoArgument dealloc) {
  if (ObjcClass* existing = objc_get_class(name)) return existing;
  ObjcClass* cls = objc_allocate_class_pair(root_class(), name, sizeof(void*));
  if (cls == nullptr) return objc_get_class(name);
  class_add_method(cls, sel_register_name("dealloc"), dealloc);
  objc_register_class_pair(cls);
  return cls;
}

// The classes are made once, on first use, and stay registered like every class.
ObjcClass* menu_class() {
  static ObjcClass* const cls = make_class("NSMenu", menu_dealloc);
  return cls;
}

ObjcClass* menu_item_class() {
  static ObjcClass* const cls = make_class("NSMenuItem", menu_item_dealloc);
  return cls;
}

[[noreturn]] void wrong_class(std::string_view expected) {
  std::fprintf(stderr, "simulated AppKit: an object that is not an %.*s was sent an %.*s message\n",
               static_cast<int>(expected.size()), expected.data(), static_cast<int>(expected.size()),
               expected.data());
  std::abort();
}

MenuData& menu_data(ObjcObject* menu) {
  if (menu == nullptr || object_get_class(menu) != menu_class()) wrong_class("NSMenu");
  return *slot<MenuData>(menu);
}

MenuItemData& item_data(ObjcObject* item) {
  if (item == nullptr || object_get_class(item) != menu_item_class()) wrong_class("NSMenuItem");
  return *slot<MenuItemData>(item);
}

void menu_dealloc(ObjcObject* self, Selector) {
  MenuData* data = std::exchange(slot<MenuData>(self), nullptr);
  objc_destroy_weak(&data->delegate);
  for (ObjcObject* item : data->items) objc_release(item);
  delete data;
  objc_msg_send_super_dealloc(self, root_class());
}

void menu_item_dealloc(ObjcObject* self, Selector) {
  MenuItemData* data = std::exchange(slot<MenuItemData>(self), nullptr);
  objc_destroy_weak(&data->target);
  if (data->view != nullptr) view_release(data->view);
  delete data;
  objc_msg_send_super_dealloc(self, root_class());
}

StrongId new_item(MenuItemData data) {
  StrongId item = class_create_instance(menu_item_class());
  slot<MenuItemData>(item.get()) = new MenuItemData(std::move(data));
  return item;
}

// Whether the user can choose the item now, as the menu shows it.
bool effectively_enabled(const MenuData& menu, ObjcObject* item) {
  MenuItemData& data = item_data(item);
  if (data.separator) return false;
  if (!menu.autoenables) return data.enabled;
  if (data.action == nullptr) return false;
  StrongId target = objc_load_weak_retained(&data.target);
  return target && sim::responds_to(target.get(), data.action);
}

// The user opens the status item's menu: its delegate updates it, then the world logs it.
StrongId open_status_menu(sim::World& world) {
  if (!is_main_thread()) {
    std::fprintf(stderr, "simulated AppKit: menus open on the main thread only\n");
    std::abort();
  }
  StrongId menu = sim::status_item_menu();
  if (!menu) return menu;
  static const Selector needs_update = sel_register_name("menuNeedsUpdate:");
  StrongId delegate = objc_load_weak_retained(&menu_data(menu.get()).delegate);
  if (delegate && sim::responds_to(delegate.get(), needs_update)) sim::send(delegate.get(), needs_update, menu.get());
  delegate.reset();
  nlohmann::ordered_json fields;
  fields["items"] = sim::describe_menu(menu.get());
  world.log("menu", std::move(fields));
  return menu;
}

}  // namespace

StrongId menu_new() {
  StrongId menu = class_create_instance(menu_class());
  slot<MenuData>(menu.get()) = new MenuData;
  return menu;
}

void menu_set_autoenables_items(ObjcObject* menu, bool autoenables) { menu_data(menu).autoenables = autoenables; }

void menu_set_delegate(ObjcObject* menu, ObjcObject* delegate) {
  MenuData& data = menu_data(menu);
  objc_destroy_weak(&data.delegate);
  objc_init_weak(&data.delegate, delegate);
}

void menu_remove_all_items(ObjcObject* menu) {
  std::vector<ObjcObject*> items = std::move(menu_data(menu).items);
  menu_data(menu).items.clear();
  for (ObjcObject* item : items) objc_release(item);
}

void menu_add_item(ObjcObject* menu, ObjcObject* item) {
  item_data(item);
  menu_data(menu).items.push_back(objc_retain(item));
}

StrongId menu_item_init_with_title(std::string_view title, Selector action, std::string_view key_equivalent) {
  MenuItemData data;
  data.title = std::string(title);
  data.action = action;
  data.key_equivalent = std::string(key_equivalent);
  return new_item(std::move(data));
}

StrongId menu_item_separator_item() {
  MenuItemData data;
  data.separator = true;
  data.enabled = false;
  return new_item(std::move(data));
}

void menu_item_set_enabled(ObjcObject* item, bool enabled) { item_data(item).enabled = enabled; }

void menu_item_set_target(ObjcObject* item, ObjcObject* target) {
  MenuItemData& data = item_data(item);
  objc_destroy_weak(&data.target);
  objc_init_weak(&data.target, target);
}

void menu_item_set_tag(ObjcObject* item, long tag) { item_data(item).tag = tag; }

long menu_item_tag(ObjcObject* item) { return item_data(item).tag; }

void menu_item_set_state(ObjcObject* item, ControlState state) { item_data(item).state = state; }

void menu_item_set_view(ObjcObject* item, ViewObject* view) {
  MenuItemData& data = item_data(item);
  ViewObject* previous = std::exchange(data.view, view != nullptr ? sim::retain(view) : nullptr);
  if (previous != nullptr) view_release(previous);
}

namespace sim {

std::vector<ObjcObject*> menu_items(ObjcObject* menu) { return menu_data(menu).items; }

ViewObject* menu_item_view(ObjcObject* item) { return item_data(item).view; }

nlohmann::ordered_json describe_menu(ObjcObject* menu) {
  const MenuData& data = menu_data(menu);
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (ObjcObject* item : data.items) {
    const MenuItemData& d = item_data(item);
    nlohmann::ordered_json entry;
    if (d.separator) {
      entry["separator"] = true;
    } else {
      entry["title"] = d.title;
      entry["enabled"] = effectively_enabled(data, item);
      entry["action"] = d.action != nullptr ? nlohmann::ordered_json(std::string(sel_get_name(d.action))) : nullptr;
      entry["tag"] = d.tag;
      entry["checked"] = d.state == ControlState::On;
      if (d.view != nullptr) entry["view"] = describe_view(d.view);
    }
    items.push_back(std::move(entry));
  }
  return items;
}

void World::open_menu() { open_status_menu(*this); }

void World::choose(std::string_view title) {
  StrongId menu = open_status_menu(*this);
  StrongId chosen;
  bool ok = false;
  if (menu) {
    const MenuData& data = menu_data(menu.get());
    for (ObjcObject* item : data.items) {
      const MenuItemData& d = item_data(item);
      if (!d.separator && d.title == title) {
        chosen = StrongId(objc_retain(item));
        ok = effectively_enabled(data, item);
        break;
      }
    }
  }
  nlohmann::ordered_json fields;
  fields["title"] = title;
  fields["ok"] = ok;
  log("choose", std::move(fields));
  if (!ok) return;
  // The menu closes before the action runs, so the action may rebuild or drop it.
  menu.reset();
  MenuItemData& d = item_data(chosen.get());
  StrongId target = objc_load_weak_retained(&d.target);
  if (target && d.action != nullptr) send(target.get(), d.action, chosen.get());
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
