#pragma once

// The menu as AppKit shows it: items, the header's custom view, built from the contents.

#include <string_view>

#include "menu/actions.h"
#include "menu/contents.h"
#include "menu/menu_state.h"
#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// Adds `contents` to `menu` as items aimed at `target`: the header as an item with a custom
/// view (its label, sized to fit, and the tinted symbol to its left; the label alone when
/// the system has no such symbol), then each line; a display line carries the display's id
/// as its tag and a checkmark when checked.
void render(platform::MenuObject* menu, const MenuContents& contents, platform::ObjcObject* target);

/// Fills the empty `menu` for `state` as it is now, with what the opening read
/// (`prepare_to_open`): names the snapshot's displays after the framework's screens and
/// renders `contents_of` those facts.
void populate(platform::MenuObject* menu, const MenuState& state, Opening opening, platform::ObjcObject* target);

}  // namespace gorvath_kelvo::menu
