#pragma once

// The simulated application framework's parts that the world reaches into: the status
// bar's menu, the notification centers, the views a menu item shows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::platform::sim {

/// The menu of the newest status item still in the menu bar (retained), or an empty
/// reference when there is no status item or it has no menu.
StrongId status_item_menu();

/// Whether any status item is in the menu bar.
bool has_status_item();

/// The two notification centers of the system.
enum class Center { Default, Workspace };

/// Posts a notification of that name on the center, as the system does: the block of
/// every observer of the name is queued on the observer's queue. Any thread.
void post_notification(Center center, std::string_view name);

/// The number of observers registered on the center now (for tests).
int observer_count(Center center);

/// Adds a strong reference to a view for a holder such as a menu item.
ViewObject* retain(ViewObject* view);

/// What the log shows of a menu item's custom view:
/// {"text": the first label's text or null, "symbol": the first image view's symbol name
/// or null, "tint": the name of that image view's tint colour or null}, the view tree
/// searched depth-first in subview order.
nlohmann::ordered_json describe_view(const ViewObject* view);

/// Everything the simulated system knows about a view and its subviews (for tests).
struct ViewFacts {
  enum class Kind { View, Label, ImageView };
  Kind kind = Kind::View;
  Rect frame;
  bool accessibility_element = false;
  /// Labels: the text, the text colour's name, the font (none: the system font).
  std::string text;
  std::optional<std::string> text_color;
  std::optional<double> font_size;
  std::optional<FontWeight> font_weight;
  /// Image views: the symbol name of the image (none for another image or no image) and
  /// the tint colour's name.
  std::optional<std::string> symbol;
  std::optional<std::string> tint;
  std::vector<ViewFacts> subviews;
};
ViewFacts view_facts(const ViewObject* view);

/// A menu's items, top to bottom (borrowed from the menu). Main thread.
std::vector<ObjcObject*> menu_items(ObjcObject* menu);
/// A menu item's custom view (borrowed from the item), or null.
ViewObject* menu_item_view(ObjcObject* item);

/// The menu's items as the `menu` log event lists them, top to bottom. Main thread.
nlohmann::ordered_json describe_menu(ObjcObject* menu);

}  // namespace gorvath_kelvo::platform::sim
