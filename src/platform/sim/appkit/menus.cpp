// Menus and menu items of the simulated application framework, and the user opening the
// status item's menu and choosing from it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/posix.h"
#include "platform/sim/appkit/application.h"
#include "platform/sim/run_loop/run_loop.h"
#include "platform/sim/runtime.h"
#include "platform/sim/world/log.h"

namespace gorvath_kelvo::platform {

namespace {

struct MenuData {
  bool autoenables = true;
  ObjcObject* delegate = nullptr;      // a weak reference
  std::vector<MenuItemObject*> items;  // strong references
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

// Menus and items are runtime objects, so that the runtime can hand them to a delegate or
// an action; the typed handles are the same objects.
ObjcObject* object(MenuObject* menu) { return reinterpret_cast<ObjcObject*>(menu); }
ObjcObject* object(MenuItemObject* item) { return reinterpret_cast<ObjcObject*>(item); }

ObjcClass* make_class(std::string_view name, MethodNoArgument dealloc) {
  if (ObjcClass* existing = objc_get_class(name)) return existing;
  ObjcClass* cls = objc_allocate_class_pair(root_class(), name);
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
               static_cast<int>(expected.size()), expected.data(), static_cast<int>(expected.size()), expected.data());
  std::abort();
}

MenuData& menu_data(MenuObject* menu) {
  if (menu == nullptr || sim::object_get_class(object(menu)) != menu_class()) wrong_class("NSMenu");
  return *slot<MenuData>(object(menu));
}

MenuItemData& item_data(MenuItemObject* item) {
  if (item == nullptr || sim::object_get_class(object(item)) != menu_item_class()) wrong_class("NSMenuItem");
  return *slot<MenuItemData>(object(item));
}

void menu_dealloc(ObjcObject* self, Selector) {
  MenuData* data = std::exchange(slot<MenuData>(self), nullptr);
  objc_destroy_weak(&data->delegate);
  for (MenuItemObject* item : data->items) menu_item_release(item);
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

MenuItem new_item(MenuItemData data) {
  StrongId item = class_create_instance(menu_item_class(), sizeof(MenuItemData*));
  slot<MenuItemData>(item.get()) = new MenuItemData(std::move(data));
  return MenuItem(reinterpret_cast<MenuItemObject*>(item.release()));
}

// Whether the user can choose the item now, as the menu shows it.
bool effectively_enabled(const MenuData& menu, MenuItemObject* item) {
  MenuItemData& data = item_data(item);
  if (data.separator) return false;
  if (!menu.autoenables) return data.enabled;
  if (data.action == nullptr) return false;
  StrongId target = objc_load_weak_retained(&data.target);
  return target && sim::responds_to(target.get(), data.action);
}

// The user opens the status item's menu: its delegate updates it, then the world logs it.
Menu open_status_menu(sim::World& world) {
  if (!is_main_thread()) {
    std::fprintf(stderr, "simulated AppKit: menus open on the main thread only\n");
    std::abort();
  }
  Menu menu = sim::status_item_menu();
  if (!menu) return menu;
  static const Selector needs_update = sel_register_name("menuNeedsUpdate:");
  StrongId delegate = objc_load_weak_retained(&menu_data(menu.get()).delegate);
  if (delegate && sim::responds_to(delegate.get(), needs_update)) {
    sim::send(delegate.get(), needs_update, object(menu.get()));
  }
  delegate.reset();
  const std::vector<sim::MenuItemFacts> items = sim::menu_facts(menu.get());
  sim::log(world, "menu", {{"items", sim::describe_menu(items)}});
  if (auto* watcher = world.menu_watcher()) watcher->menu_opened(world, items);
  return menu;
}

}  // namespace

void menu_release(MenuObject* menu) { objc_release(object(menu)); }

void menu_item_release(MenuItemObject* item) { objc_release(object(item)); }

bool class_add_method(ObjcClass* cls, Selector selector, MenuDelegateMethod implementation) {
  return sim::add_method(cls, selector, implementation);
}

bool class_add_method(ObjcClass* cls, Selector selector, MenuActionMethod implementation) {
  return sim::add_method(cls, selector, implementation);
}

Menu menu_new() {
  StrongId menu = class_create_instance(menu_class(), sizeof(MenuData*));
  slot<MenuData>(menu.get()) = new MenuData;
  return Menu(reinterpret_cast<MenuObject*>(menu.release()));
}

void menu_set_autoenables_items(MenuObject* menu, bool autoenables) { menu_data(menu).autoenables = autoenables; }

void menu_set_delegate(MenuObject* menu, ObjcObject* delegate) {
  MenuData& data = menu_data(menu);
  objc_destroy_weak(&data.delegate);
  objc_init_weak(&data.delegate, delegate);
}

void menu_remove_all_items(MenuObject* menu) {
  std::vector<MenuItemObject*> items = std::move(menu_data(menu).items);
  menu_data(menu).items.clear();
  for (MenuItemObject* item : items) menu_item_release(item);
}

void menu_add_item(MenuObject* menu, MenuItemObject* item) {
  item_data(item);
  objc_retain(object(item));
  menu_data(menu).items.push_back(item);
}

MenuItem menu_item_init_with_title(std::string_view title, Selector action, std::string_view key_equivalent) {
  MenuItemData data;
  data.title = std::string(title);
  data.action = action;
  data.key_equivalent = std::string(key_equivalent);
  return new_item(std::move(data));
}

MenuItem menu_item_separator_item() {
  sim::autoreleased("NSMenuItem");
  MenuItemData data;
  data.separator = true;
  data.enabled = false;
  return new_item(std::move(data));
}

void menu_item_set_enabled(MenuItemObject* item, bool enabled) { item_data(item).enabled = enabled; }

void menu_item_set_target(MenuItemObject* item, ObjcObject* target) {
  MenuItemData& data = item_data(item);
  objc_destroy_weak(&data.target);
  objc_init_weak(&data.target, target);
}

void menu_item_set_tag(MenuItemObject* item, long tag) { item_data(item).tag = tag; }

long menu_item_tag(MenuItemObject* item) { return item_data(item).tag; }

void menu_item_set_state(MenuItemObject* item, ControlState state) { item_data(item).state = state; }

void menu_item_set_view(MenuItemObject* item, ViewObject* view) {
  MenuItemData& data = item_data(item);
  ViewObject* previous = std::exchange(data.view, view != nullptr ? sim::retain(view) : nullptr);
  if (previous != nullptr) view_release(previous);
}

namespace sim {

std::vector<MenuItemFacts> menu_facts(MenuObject* menu) {
  const MenuData& data = menu_data(menu);
  std::vector<MenuItemFacts> out;
  for (MenuItemObject* item : data.items) {
    const MenuItemData& d = item_data(item);
    MenuItemFacts facts;
    facts.separator = d.separator;
    if (!d.separator) {
      facts.title = d.title;
      facts.enabled = effectively_enabled(data, item);
      if (d.action != nullptr) facts.action = std::string(sel_get_name(d.action));
      facts.tag = d.tag;
      facts.checked = d.state == ControlState::On;
      if (d.view != nullptr) facts.view = view_facts(d.view);
    }
    out.push_back(std::move(facts));
  }
  return out;
}

const ViewFacts* first_view(const ViewFacts& root, ViewFacts::Kind kind, Point* origin) {
  if (root.kind == kind) {
    if (origin != nullptr) *origin = {};
    return &root;
  }
  for (const ViewFacts& subview : root.subviews) {
    if (const ViewFacts* found = first_view(subview, kind, origin)) {
      // A subview's frame is in its superview's coordinates.
      if (origin != nullptr) *origin = {origin->x + subview.frame.x, origin->y + subview.frame.y};
      return found;
    }
  }
  return nullptr;
}

namespace {

LogValue describe_view(const ViewFacts& view) {
  const ViewFacts* label = first_view(view, ViewFacts::Kind::Label);
  const ViewFacts* image_view = first_view(view, ViewFacts::Kind::ImageView);
  return LogValue::Object{
      {"text", label != nullptr ? LogValue(label->text) : LogValue()},
      {"symbol", image_view != nullptr ? LogValue(image_view->symbol) : LogValue()},
      {"tint", image_view != nullptr ? LogValue(image_view->tint) : LogValue()},
  };
}

}  // namespace

LogValue describe_menu(const std::vector<MenuItemFacts>& items) {
  LogValue::List out;
  for (const MenuItemFacts& item : items) {
    if (item.separator) {
      out.emplace_back(LogValue::Object{{"separator", true}});
      continue;
    }
    LogValue::Object entry{{"title", item.title},
                           {"enabled", item.enabled},
                           {"action", item.action},
                           {"tag", item.tag},
                           {"checked", item.checked}};
    if (item.view) entry.push_back({"view", describe_view(*item.view)});
    out.emplace_back(std::move(entry));
  }
  return out;
}

std::string menu_as_logged(MenuObject* menu) { return json_text(describe_menu(menu_facts(menu))); }

// The user's clicks are events the framework handles inside a pool of its own: the menu's
// delegate and the chosen item's action run in it.
void World::open_menu(std::chrono::milliseconds held) {
  {
    AutoreleasePool pool;
    open_status_menu(*this);
  }
  // AppKit tracks an open menu in a run of the main loop of its own, in the event-tracking
  // mode, until the user lets go.
  if (held.count() > 0) sim::run_tracking(held);
}

void World::choose(std::string_view title) {
  AutoreleasePool pool;
  Menu menu = open_status_menu(*this);
  MenuItem chosen;
  bool ok = false;
  if (menu) {
    const MenuData& data = menu_data(menu.get());
    for (MenuItemObject* item : data.items) {
      const MenuItemData& d = item_data(item);
      if (!d.separator && d.title == title) {
        objc_retain(object(item));
        chosen = MenuItem(item);
        ok = effectively_enabled(data, item);
        break;
      }
    }
  }
  log(*this, "choose", {{"title", title}, {"ok", ok}});
  if (!ok) return;
  // The menu closes before the action runs, so the action may rebuild or drop it.
  menu.reset();
  MenuItemData& d = item_data(chosen.get());
  StrongId target = objc_load_weak_retained(&d.target);
  if (target && d.action != nullptr) send(target.get(), d.action, object(chosen.get()));
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
