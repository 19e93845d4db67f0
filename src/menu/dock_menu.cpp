#include "menu/dock_menu.h"

#include <span>

#include "menu/actions.h"
#include "menu/contents.h"
#include "menu/controller.h"

namespace gorvath_kelvo::menu {

namespace {

using platform::MenuItemObject;
using platform::MenuObject;
using platform::ObjcObject;
using platform::Selector;

// The methods translate the runtime's call into the handler's.
void update_menu(ObjcObject* self, Selector, MenuObject* menu) { populate(self, menu); }
void select_display_method(ObjcObject* self, Selector, MenuItemObject* sender) { select_display(self, sender); }
void unpin_method(ObjcObject* self, Selector, MenuItemObject*) { unpin(self); }
void open_accessibility_method(ObjcObject*, Selector, MenuItemObject*) { open_accessibility(); }
void quit_method(ObjcObject* self, Selector, MenuItemObject*) { quit(self); }

constexpr ControllerMethod kMethods[] = {
    {kMenuNeedsUpdate, update_menu},
    {kSelectDisplay, select_display_method},
    {kUnpin, unpin_method},
    {kOpenAccessibility, open_accessibility_method},
    {kQuit, quit_method},
};

}  // namespace

platform::ObjcClass* dock_menu_class() { return define_controller_class(kDockMenuClassName, kMethods); }

}  // namespace gorvath_kelvo::menu
