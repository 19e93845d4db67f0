// AppKit, Foundation's run-loop and notification classes and ServiceManagement over the
// simulated desktop: the application and its delegate, the status bar, menus and their
// items, views, images, fonts and colours, timers, notification centres, the workspace,
// screens, running applications, the process's activities and the login item service.
// Where AppKit keeps an object (a menu its items, a view its subviews, a run loop its
// timers), the double's object keeps the double's object, so that what the program releases
// too early or never shows as on a Mac.

#include <Block.h>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/frameworks/objects.h"
#include "platform/frameworks/proxies.h"
#include "platform/frameworks/values.h"
#include "platform/run_loop.h"
#include "platform/service_management.h"

using namespace gorvath_kelvo;
using namespace gorvath_kelvo::frameworks;

extern "C" {
// Foundation and AppKit constants: strings (their values are Apple's names for them) and
// the font weights (CGFloat).
const void* NSDefaultRunLoopMode = nullptr;
// Each of these string constants stays null until start_appkit assigns it a shared string object.
const void* NSRunLoopCommonModes = nullptr;
const void* NSApplicationDidChangeScreenParametersNotification = nullptr;
const void* NSWorkspaceWillSleepNotification = nullptr;
const void* NSWorkspaceDidWakeNotification = nullptr;
// system_font compares against these weights by exact equality, so a weight computed to a nearby
// value is reported as unmodelled.
extern const CGFloat NSFontWeightRegular = 0.0;
extern const CGFloat NSFontWeightMedium = 0.23;
extern const CGFloat NSFontWeightSemibold = 0.3;
extern const CGFloat NSFontWeightBold = 0.4;
}

namespace {

// Two CGFloats in CGSize's order, so image_set_size can receive the struct by value under the
// encoding {CGSize=dd}.
struct NSSize {
  CGFloat width;
  CGFloat height;
};
using NSRect = CGRect;
using NSPoint = CGPoint;
using NotificationBlock = void (^)(id notification);
using TimerBlock = void (^)(id timer);

// The simulation's frameworks mark what they autorelease with a pool of their own; the
// double's pools are the program's.
using SimulationPool = platform::AutoreleasePool;

// Each alias below pairs a simulation handle type with a kind string. The strings are
// namespace-scope constexpr arrays because a const char* template argument must name an object
// with linkage.
template <class Handle, const char* Kind>
using Sim = Held<Handle, Kind>;

inline constexpr char kApplicationKind[] = "NSRunningApplication";
inline constexpr char kImageKind[] = "NSImage";
inline constexpr char kColorKind[] = "NSColor";
inline constexpr char kFontKind[] = "NSFont";
inline constexpr char kUrlKind[] = "NSURL";
inline constexpr char kActivityKind[] = "an activity";
using RunningApplication = Sim<platform::RunningApplication, kApplicationKind>;
using Image = Sim<platform::Image, kImageKind>;
using Color = Sim<platform::Color, kColorKind>;
using Font = Sim<platform::Font, kFontKind>;
using Url = Sim<platform::Url, kUrlKind>;
using Activity = Sim<platform::Activity, kActivityKind>;

/// An object the system owns and hands out unowned (the shared application, the status
/// bar, the notification centres, a status item's button): its simulated counterpart.
struct System : Payload {
  static constexpr const char* kKind = "a shared object of the system";
  // No destructor releases the simulated pointer, so this payload never frees the system object it
  // names.
  explicit System(void* simulated) : simulated(simulated) {}
  void* simulated;
};

// The description and name start null, are built on first request, and are released when the
// screen is deallocated.
struct Screen : Payload {
  static constexpr const char* kKind = "NSScreen";
  ~Screen() override {
    release(description, "NSScreen's deallocation");
    release(name, "NSScreen's deallocation");
  }
  platform::ScreenRef handle;
  id description = nullptr;
  id name = nullptr;
};

// Holds one retain for each addSubview: call. None of the methods here removes a single subview,
// so those retains end only in this destructor.
struct View : Payload {
  static constexpr const char* kKind = "NSView";
  ~View() override {
    for (id subview : subviews) release(subview, "NSView's deallocation");
  }
  platform::View handle;
  std::vector<id> subviews;
};

// The ButtonObject pointer comes from the status item's simulation and is not freed here. image
// holds a retain taken by setImage:.
struct Button : Payload {
  static constexpr const char* kKind = "NSStatusBarButton";
  ~Button() override { release(image, "NSButton's deallocation"); }
  platform::ButtonObject* button = nullptr;
  id image = nullptr;
};

// Releases the button object made when the item was created, and the menu retained by setMenu:.
struct StatusItem : Payload {
  static constexpr const char* kKind = "NSStatusItem";
  ~StatusItem() override {
    release(button, "NSStatusItem's deallocation");
    release(menu, "NSStatusItem's deallocation");
  }
  platform::StatusItem handle;
  id button = nullptr;
  id menu = nullptr;
};

// Drops the handle-to-object mapping registered in menu_init, so the handle no longer leads to
// this object, and then releases every retained item.
struct Menu : Payload {
  static constexpr const char* kKind = "NSMenu";
  ~Menu() override {
    forget_double_object(handle.get());
    for (id item : items) release(item, "NSMenu's deallocation");
  }
  platform::Menu handle;
  std::vector<id> items;
};

// action keeps the selector given at init, so setTarget: can tell stand_in which selector the
// target must answer.
struct MenuItem : Payload {
  static constexpr const char* kKind = "NSMenuItem";
  ~MenuItem() override {
    forget_double_object(handle.get());
    release(view, "NSMenuItem's deallocation");
  }
  platform::MenuItem handle;
  SEL action = nullptr;
  id view = nullptr;
};

// The handle is reset before the block is released. This drops the simulation's closure, which
// captured the block pointer, before the block itself goes.
struct Timer : Payload {
  static constexpr const char* kKind = "NSTimer";
  ~Timer() override {
    handle.reset();
    if (block != nullptr) Block_release(block);
  }
  // scheduled records whether add_timer took the run loop's retain and system hold.
  // timer_invalidate gives back both only while it is set.
  platform::Timer handle;
  TimerBlock block = nullptr;
  bool scheduled = false;
};

/// An observer's token: the centre keeps the block until the observer is removed.
struct Observer : Payload {
  static constexpr const char* kKind = "an observer's token";
  ~Observer() override;
  platform::Observer handle;
  NotificationBlock block = nullptr;
  bool removed = false;
};

// The token must already have gone through removeObserver:, which sets removed; otherwise this is
// reported before the block is released.
Observer::~Observer() {
  if (!removed) rule_broken("an observer's token deallocated while its centre still holds it: removeObserver: first");
  handle.reset();
  if (block != nullptr) Block_release(block);
}

struct Error : Payload {
  static constexpr const char* kKind = "NSError";
  ~Error() override { release(description, "NSError's deallocation"); }
  id description = nullptr;
};

// Filled by start_appkit. Every function below reads these classes, so start_appkit must run
// before any of them is called.
struct Classes {
  Class application, process_info, status_bar, status_item, menu, menu_item, view, control, button, text_field,
      image_view, image, color, font, screen, running_application, notification_center, operation_queue, workspace, url,
      timer, run_loop, app_service, error, activity, observer;
} c;

// The system's objects, one double object each, made on first use.
struct SystemObjects {
  // Keyed by class and simulated pointer, so the same pointer under two classes gets two objects.
  // NSProcessInfo and NSRunLoop both use nullptr and are told apart by class.
  std::mutex mutex;
  std::map<std::pair<Class, const void*>, id> objects;
} system_objects;

// Under the lock, operator[] inserts a null slot on the first lookup, and that slot is then
// filled. Later calls with the same pair return the same id.
id system_object(Class cls, void* simulated) {
  const std::lock_guard lock(system_objects.mutex);
  id& object = system_objects.objects[{cls, simulated}];
  if (object == nullptr) object = make_shared_object(cls, std::make_unique<System>(simulated));
  return object;
}

// The payload must be a System. The cast to T is unchecked, so T must match the simulated type the
// object was made for.
template <class T>
T* simulated(id object, std::string_view function) {
  return static_cast<T*>(payload_as<System>(object, function).simulated);
}

// Catches values passed with the wrong width. For example, with least 1 and most 1000, a size of
// 13 passes; 0.5, 2000, NaN and infinity are reported. A nonzero value below 1e-9 is also reported
// even when the range admits it.
void plausible_length(double value, double least, double most, std::string_view function) {
  if (!std::isfinite(value) || value < least || value > most || (value != 0 && std::fabs(value) < 1e-9)) {
    rule_broken(std::string(function) + ": implausible value " + std::to_string(value) +
                ": a number of the wrong width?");
  }
}

// +[NSApplication sharedApplication] and the application.
id shared_application(id, SEL) { return system_object(c.application, platform::shared_application()); }
void application_set_delegate(id self, SEL, id delegate) {
  platform::application_set_delegate(
      simulated<platform::ApplicationObject>(self, "-[NSApplication setDelegate:]"),
      stand_in(delegate, {"applicationWillTerminate:", "applicationDidFinishLaunching:"}));
}
void application_run(id self, SEL) {
  platform::application_run(simulated<platform::ApplicationObject>(self, "-[NSApplication run]"));
}
void application_terminate(id self, SEL, id) {
  platform::application_terminate(simulated<platform::ApplicationObject>(self, "-[NSApplication terminate:]"));
  // Reached only if the simulated terminate returns.
  rule_broken("-[NSApplication terminate:] returned: it ends the process");
}

// NSProcessInfo's activities.
id process_info(id, SEL) { return system_object(c.process_info, nullptr); }
id begin_activity(id, SEL, unsigned long long options, id reason) {
  // The simulation's pool spans the call, so what the simulation autoreleases is kept apart from
  // the program's pools; the result is autoreleased into the program's.
  const SimulationPool pool;
  auto activity =
      platform::process_info_begin_activity(static_cast<platform::ActivityOptions>(options),
                                            text_of(reason, "-[NSProcessInfo beginActivityWithOptions:reason:]"));
  return autorelease(make_object(c.activity, 0, std::make_unique<Activity>(std::move(activity))));
}
void end_activity(id, SEL, id activity) {
  // The Activity payload keeps owning its handle; this call only hands the simulation a pointer to
  // it.
  platform::process_info_end_activity(payload_as<Activity>(activity, "-[NSProcessInfo endActivity:]").handle.get());
}

// The status bar and its items.
id system_status_bar(id, SEL) { return system_object(c.status_bar, platform::status_bar_system_status_bar()); }
id status_item_with_length(id self, SEL, CGFloat length) {
  // The range admits -1 and -2, AppKit's variable-length and square status item lengths, as well
  // as explicit widths up to 10000.
  plausible_length(length, -2, 10000, "-[NSStatusBar statusItemWithLength:]");
  const SimulationPool pool;
  auto payload = std::make_unique<StatusItem>();
  payload->handle = platform::status_bar_status_item_with_length(
      simulated<platform::StatusBarObject>(self, "-[NSStatusBar statusItemWithLength:]"), length);
  // If the simulation makes no item, nil is returned and the unused payload is destroyed.
  if (!payload->handle) return nullptr;
  // A Button object is made only when the simulation gives the item a button; otherwise button
  // stays nil.
  if (platform::ButtonObject* button = platform::status_item_button(payload->handle.get())) {
    auto held = std::make_unique<Button>();
    held->button = button;
    payload->button = make_object(c.button, 0, std::move(held));
  }
  return autorelease(make_object(c.status_item, 0, std::move(payload)));
}
// Returned without a retain; the status item keeps the button alive.
id status_item_button(id self, SEL) { return payload_as<StatusItem>(self, "-[NSStatusItem button]").button; }
void status_item_set_menu(id self, SEL, id menu) {
  auto& item = payload_as<StatusItem>(self, "-[NSStatusItem setMenu:]");
  platform::MenuObject* simulated_menu =
      menu == nullptr ? nullptr : payload_as<Menu>(menu, "-[NSStatusItem setMenu:]").handle.get();
  // The new menu is retained before the old one is released, so setting the same menu again never
  // frees it in between. Passing nil clears the menu.
  retain(menu, "-[NSStatusItem setMenu:]");
  release(item.menu, "-[NSStatusItem setMenu:]");
  item.menu = menu;
  platform::status_item_set_menu(item.handle.get(), simulated_menu);
}

// Buttons and views.
platform::ButtonObject* button_of(id self, std::string_view function) {
  return payload_as<Button>(self, function).button;
}
void button_set_image(id self, SEL, id image) {
  auto& button = payload_as<Button>(self, "-[NSButton setImage:]");
  // The same retain-then-release order as setMenu:. A nil image clears the simulated button's
  // image.
  retain(image, "-[NSButton setImage:]");
  release(button.image, "-[NSButton setImage:]");
  button.image = image;
  platform::button_set_image(
      button.button, image == nullptr ? nullptr : payload_as<Image>(image, "-[NSButton setImage:]").handle.get());
}
// Like setToolTip: and setAccessibilityLabel:, this reaches the simulation only through a Button
// payload. On any other view, payload_as reports the mismatch.
void button_set_title(id self, SEL, id title) {
  platform::button_set_title(button_of(self, "-[NSButton setTitle:]"), text_of(title, "-[NSButton setTitle:]"));
}
void view_set_tool_tip(id self, SEL, id tip) {
  platform::button_set_tool_tip(button_of(self, "-[NSView setToolTip:]"), text_of(tip, "-[NSView setToolTip:]"));
}
void view_set_accessibility_label(id self, SEL, id label) {
  platform::button_set_accessibility_label(button_of(self, "-[NSView setAccessibilityLabel:]"),
                                           text_of(label, "-[NSView setAccessibilityLabel:]"));
}

platform::ViewObject* view_of(id view, std::string_view function) {
  return payload_as<View>(view, function).handle.get();
}
// A null simulated view yields nil and makes no object.
id own_view(Class cls, platform::View view) {
  if (!view) return nullptr;
  auto payload = std::make_unique<View>();
  payload->handle = std::move(view);
  return make_object(cls, 0, std::move(payload));
}
// Replaces self's payload with a new View and returns self. The frame is passed origin first, then
// size.
id view_init_with_frame(id self, SEL, NSRect frame) {
  auto payload = std::make_unique<View>();
  payload->handle = platform::view_init_with_frame(
      platform::Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height});
  set_payload(self, std::move(payload));
  return self;
}
NSRect view_frame(id self, SEL) {
  const platform::Rect r = platform::view_frame(view_of(self, "-[NSView frame]"));
  return NSRect{{r.x, r.y}, {r.width, r.height}};
}
void view_set_frame(id self, SEL, NSRect frame) {
  platform::view_set_frame(view_of(self, "-[NSView setFrame:]"),
                           platform::Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height});
}
void view_set_frame_origin(id self, SEL, NSPoint origin) {
  platform::view_set_frame_origin(view_of(self, "-[NSView setFrameOrigin:]"), platform::Point{origin.x, origin.y});
}
void view_add_subview(id self, SEL, id subview) {
  auto& view = payload_as<View>(self, "-[NSView addSubview:]");
  platform::view_add_subview(view.handle.get(), view_of(subview, "-[NSView addSubview:]"));
  // The subview is appended with a retain on every call, so adding the same view twice holds two
  // retains, both released when the parent is deallocated.
  view.subviews.push_back(retain(subview, "-[NSView addSubview:]"));
}
void view_set_accessibility_element(id self, SEL, BOOL element) {
  // BOOL is turned into bool by comparing with zero, so any nonzero byte counts as true.
  platform::view_set_accessibility_element(view_of(self, "-[NSView setAccessibilityElement:]"), element != 0);
}
void control_set_font(id self, SEL, id font) {
  platform::control_set_font(view_of(self, "-[NSControl setFont:]"),
                             payload_as<Font>(font, "-[NSControl setFont:]").handle.get());
}
void control_size_to_fit(id self, SEL) { platform::control_size_to_fit(view_of(self, "-[NSControl sizeToFit]")); }
id label_with_string(id, SEL, id string) {
  const SimulationPool pool;
  // own_view returns nil when the simulation makes no label, so the result may be nil.
  return autorelease(own_view(
      c.text_field, platform::text_field_label_with_string(text_of(string, "+[NSTextField labelWithString:]"))));
}
void text_field_set_text_color(id self, SEL, id color) {
  platform::text_field_set_text_color(view_of(self, "-[NSTextField setTextColor:]"),
                                      payload_as<Color>(color, "-[NSTextField setTextColor:]").handle.get());
}
id image_view_with_image(id, SEL, id image) {
  const SimulationPool pool;
  return autorelease(own_view(
      c.image_view,
      platform::image_view_with_image(payload_as<Image>(image, "+[NSImageView imageViewWithImage:]").handle.get())));
}
void image_view_set_content_tint_color(id self, SEL, id color) {
  platform::image_view_set_content_tint_color(
      view_of(self, "-[NSImageView setContentTintColor:]"),
      payload_as<Color>(color, "-[NSImageView setContentTintColor:]").handle.get());
}

// Fonts and colours: a font of a plausible size; the colours are the system's, one each.
id system_font(id, SEL, CGFloat size, CGFloat weight) {
  // For example, a size of 13 with weight 0.3 gives a semibold font, while a weight of 0.5 is
  // reported.
  plausible_length(size, 1, 1000, "+[NSFont systemFontOfSize:weight:]");
  platform::FontWeight w = platform::FontWeight::Regular;
  if (weight == NSFontWeightMedium) {
    w = platform::FontWeight::Medium;
  } else if (weight == NSFontWeightSemibold) {
    w = platform::FontWeight::Semibold;
  } else if (weight == NSFontWeightBold) {
    w = platform::FontWeight::Bold;
  } else if (weight != NSFontWeightRegular) {
    rule_broken("+[NSFont systemFontOfSize:weight:]: a weight the double does not model: " + std::to_string(weight));
  }
  const SimulationPool pool;
  return autorelease(make_object(c.font, 0, std::make_unique<Font>(platform::font_system_font_of_size(size, w))));
}
// One cached object per factory function. For example, two calls to labelColor return the same id.
// The object is made again only if the cached one is no longer alive, and it then gets the
// system's hold.
id system_color(platform::Color (*make)()) {
  static std::mutex mutex;
  static std::map<platform::Color (*)(), id> colors;
  const std::lock_guard lock(mutex);
  id& color = colors[make];
  if (color == nullptr || !alive(color)) {
    const SimulationPool pool;
    color = make_object(c.color, 0, std::make_unique<Color>(make()));
    hold_for_the_system(color, +1);
  }
  return color;
}
id label_color(id, SEL) { return system_color(&platform::color_label_color); }
id secondary_label_color(id, SEL) { return system_color(&platform::color_secondary_label_color); }
id control_accent_color(id, SEL) { return system_color(&platform::color_control_accent_color); }

// Images.
id image_init_with_data(id self, SEL, id data) {
  // The span points into the Bytes payload's string and is valid only while the data object lives,
  // which covers this call.
  const std::string& bytes = payload_as<Bytes>(data, "-[NSImage initWithData:]").data;
  platform::Image image =
      platform::image_init_with_data(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  if (!image) {
    // On failure the receiver is released and nil is returned, as an init method does when it
    // fails.
    release(self, "-[NSImage initWithData:]");
    return nullptr;
  }
  set_payload(self, std::make_unique<Image>(std::move(image)));
  return self;
}
void image_set_size(id self, SEL, NSSize size) {
  // Each dimension is checked on its own within 0 to 10000.
  plausible_length(size.width, 0, 10000, "-[NSImage setSize:]");
  plausible_length(size.height, 0, 10000, "-[NSImage setSize:]");
  platform::image_set_size(payload_as<Image>(self, "-[NSImage setSize:]").handle.get(), size.width, size.height);
}
void image_set_template(id self, SEL, BOOL is_template) {
  platform::image_set_template(payload_as<Image>(self, "-[NSImage setTemplate:]").handle.get(), is_template != 0);
}
id image_with_system_symbol_name(id, SEL, id name, id description) {
  const SimulationPool pool;
  std::optional<std::string_view> accessibility;
  // A nil description becomes an empty optional, so the simulation receives no accessibility
  // description.
  if (description != nullptr)
    accessibility = text_of(description, "+[NSImage imageWithSystemSymbolName:accessibilityDescription:]");
  platform::Image image = platform::image_with_system_symbol_name(
      text_of(name, "+[NSImage imageWithSystemSymbolName:accessibilityDescription:]"), accessibility);
  // An unknown symbol name gives nil, and no object is made.
  if (!image) return nullptr;
  return autorelease(make_object(c.image, 0, std::make_unique<Image>(std::move(image))));
}

// Menus and their items.
platform::MenuObject* menu_of(id menu, std::string_view function) {
  return payload_as<Menu>(menu, function).handle.get();
}
platform::MenuItemObject* item_of(id item, std::string_view function) {
  return payload_as<MenuItem>(item, function).handle.get();
}
id menu_init(id self, SEL) {
  auto payload = std::make_unique<Menu>();
  payload->handle = platform::menu_new();
  // The handle is registered to self before the payload moves into self. The registration lasts
  // until the Menu destructor drops it.
  register_double_object(payload->handle.get(), self);
  set_payload(self, std::move(payload));
  return self;
}
void menu_set_autoenables_items(id self, SEL, BOOL autoenables) {
  platform::menu_set_autoenables_items(menu_of(self, "-[NSMenu setAutoenablesItems:]"), autoenables != 0);
}
void menu_set_delegate(id self, SEL, id delegate) {
  platform::menu_set_delegate(menu_of(self, "-[NSMenu setDelegate:]"),
                              stand_in(delegate, {"menuNeedsUpdate:", "menuWillOpen:", "menuDidClose:"}));
}
void menu_remove_all_items(id self, SEL) {
  auto& menu = payload_as<Menu>(self, "-[NSMenu removeAllItems]");
  // The simulation is cleared first. The items are swapped into a local vector before release, so
  // menu.items is already empty if a release reaches back into this menu.
  platform::menu_remove_all_items(menu.handle.get());
  std::vector<id> items;
  items.swap(menu.items);
  for (id item : items) release(item, "-[NSMenu removeAllItems]");
}
void menu_add_item(id self, SEL, id item) {
  auto& menu = payload_as<Menu>(self, "-[NSMenu addItem:]");
  platform::menu_add_item(menu.handle.get(), item_of(item, "-[NSMenu addItem:]"));
  // Each call retains the item, so adding the same item twice holds two retains.
  menu.items.push_back(retain(item, "-[NSMenu addItem:]"));
}
// Registers the handle to the object, then installs the payload. A separator keeps a null action.
id own_item(id object, platform::MenuItem item, SEL action = nullptr) {
  auto payload = std::make_unique<MenuItem>();
  payload->handle = std::move(item);
  payload->action = action;
  register_double_object(payload->handle.get(), object);
  set_payload(object, std::move(payload));
  return object;
}
id separator_item(id, SEL) {
  const SimulationPool pool;
  // The object is created bare and receives its payload in own_item before it is autoreleased.
  return autorelease(own_item(make_object(c.menu_item, 0), platform::menu_item_separator_item()));
}
id menu_item_init(id self, SEL, id title, SEL action, id key) {
  const char* function = "-[NSMenuItem initWithTitle:action:keyEquivalent:]";
  // The simulation receives the selector converted by sim_selector, while the payload keeps the
  // original SEL for setTarget:. The title and key must both be string objects.
  return own_item(
      self, platform::menu_item_init_with_title(text_of(title, function), sim_selector(action), text_of(key, function)),
      action);
}
void menu_item_set_enabled(id self, SEL, BOOL enabled) {
  platform::menu_item_set_enabled(item_of(self, "-[NSMenuItem setEnabled:]"), enabled != 0);
}
void menu_item_set_target(id self, SEL, id target) {
  // The stand-in answers the item's action, if the target's class implements it.
  auto& item = payload_as<MenuItem>(self, "-[NSMenuItem setTarget:]");
  platform::ObjcObject* simulated_target =
      item.action == nullptr ? stand_in(target, {}) : stand_in(target, {sel_getName(item.action)});
  platform::menu_item_set_target(item.handle.get(), simulated_target);
}
void menu_item_set_tag(id self, SEL, long tag) {
  platform::menu_item_set_tag(item_of(self, "-[NSMenuItem setTag:]"), tag);
}
long menu_item_tag(id self, SEL) { return platform::menu_item_tag(item_of(self, "-[NSMenuItem tag]")); }
void menu_item_set_state(id self, SEL, long state) {
  // Only -1, 0 and 1 (mixed, off and on) are accepted; for example, 2 is reported before any cast.
  if (state < -1 || state > 1) rule_broken("-[NSMenuItem setState:]: no control state " + std::to_string(state));
  platform::menu_item_set_state(item_of(self, "-[NSMenuItem setState:]"), static_cast<platform::ControlState>(state));
}
void menu_item_set_view(id self, SEL, id view) {
  auto& item = payload_as<MenuItem>(self, "-[NSMenuItem setView:]");
  // The simulation is updated before the retain and release. The new view is retained before the
  // old one is released, so setting the same view again is harmless.
  platform::menu_item_set_view(item.handle.get(), view == nullptr ? nullptr : view_of(view, "-[NSMenuItem setView:]"));
  retain(view, "-[NSMenuItem setView:]");
  release(item.view, "-[NSMenuItem setView:]");
  item.view = view;
}
// Screens: a new array each time, autoreleased; a screen keeps its description and name.
id screens(id, SEL) {
  // Each call makes new Screen objects, so two calls return distinct ids for the same display.
  const SimulationPool pool;
  std::vector<id> items;
  for (auto& screen : platform::screen_screens()) {
    auto payload = std::make_unique<Screen>();
    payload->handle = std::move(screen);
    items.push_back(make_object(c.screen, 0, std::move(payload)));
  }
  return autoreleased_array(items, "+[NSScreen screens]");
}
id screen_device_description(id self, SEL) {
  auto& screen = payload_as<Screen>(self, "-[NSScreen deviceDescription]");
  // Built once and cached. The dictionary carries only NSScreenNumber, and only when the
  // simulation supplies a value; otherwise it is empty.
  if (screen.description == nullptr) {
    auto entries = std::make_unique<Entries>();
    if (id number = adopt(platform::screen_device_description_value(screen.handle.get(), "NSScreenNumber"))) {
      entries->items.emplace_back(make_string("NSScreenNumber"), number);
    }
    screen.description = make_object(value_classes().dictionary, 0, std::move(entries));
  }
  return screen.description;
}
id screen_localized_name(id self, SEL) {
  auto& screen = payload_as<Screen>(self, "-[NSScreen localizedName]");
  // The name is fetched on the first call and then returned from the cache, with no retain.
  if (screen.name == nullptr) {
    const SimulationPool pool;
    screen.name = make_string(platform::screen_localized_name(screen.handle.get()));
  }
  return screen.name;
}
BOOL screens_have_separate_spaces(id, SEL) { return platform::screens_have_separate_spaces() ? 1 : 0; }

// Running applications: a new array each time, autoreleased.
id running_applications_with_bundle_identifier(id, SEL, id bundle_identifier) {
  // The reference points into the argument's text payload, so it stays valid while
  // bundle_identifier lives.
  const std::string& identifier =
      text_of(bundle_identifier, "+[NSRunningApplication runningApplicationsWithBundleIdentifier:]");
  std::vector<id> items;
  const SimulationPool pool;
  for (auto& application : platform::running_applications_with_bundle_identifier(identifier)) {
    items.push_back(
        make_object(c.running_application, 0, std::make_unique<RunningApplication>(std::move(application))));
  }
  return autoreleased_array(items, "+[NSRunningApplication runningApplicationsWithBundleIdentifier:]");
}
int process_identifier(id self, SEL) {
  return platform::running_application_process_identifier(
      payload_as<RunningApplication>(self, "-[NSRunningApplication processIdentifier]").handle.get());
}
BOOL is_terminated(id self, SEL) {
  return platform::running_application_is_terminated(
             payload_as<RunningApplication>(self, "-[NSRunningApplication isTerminated]").handle.get())
             ? 1
             : 0;
}

// Notification centres: a workspace's notifications come on the workspace's centre only.
id default_center(id, SEL) {
  return system_object(c.notification_center, platform::notification_center_default_center());
}
id main_queue(id, SEL) { return system_object(c.operation_queue, platform::operation_queue_main_queue()); }
id add_observer(id self, SEL, id name, id object, id queue, NotificationBlock block) {
  const char* function = "-[NSNotificationCenter addObserverForName:object:queue:usingBlock:]";
  // Only a nil object is modelled. A nil block is reported as well.
  if (object != nullptr) rule_broken(std::string(function) + ": an object to observe is not modelled");
  if (block == nullptr) rule_broken(std::string(function) + ": no block");
  auto payload = std::make_unique<Observer>();
  // The token owns the copied block. The closure below captures the copy and always calls it with
  // a nil notification.
  payload->block = Block_copy(block);
  NotificationBlock copied = payload->block;
  const SimulationPool pool;
  payload->handle = platform::notification_center_add_observer(
      simulated<platform::NotificationCenterObject>(self, function), text_of(name, function),
      queue == nullptr ? nullptr : simulated<platform::OperationQueueObject>(queue, function),
      [copied] { copied(nullptr); });
  // The token is autoreleased. The program must keep it and pass it to removeObserver: before it
  // is deallocated, or the Observer destructor reports it.
  return autorelease(make_object(c.observer, 0, std::move(payload)));
}
void remove_observer(id self, SEL, id observer) {
  auto& token = payload_as<Observer>(observer, "-[NSNotificationCenter removeObserver:]");
  platform::notification_center_remove_observer(
      simulated<platform::NotificationCenterObject>(self, "-[NSNotificationCenter removeObserver:]"),
      token.handle.get());
  // Only marks the token as removed; the block is still released only when the token is
  // deallocated.
  token.removed = true;
}
id shared_workspace(id, SEL) { return system_object(c.workspace, platform::workspace_shared_workspace()); }
id workspace_notification_center(id self, SEL) {
  // The workspace's centre is its own system object of the same class as the default centre, keyed
  // by a different simulated pointer.
  return system_object(c.notification_center,
                       platform::workspace_notification_center(
                           simulated<platform::WorkspaceObject>(self, "-[NSWorkspace notificationCenter]")));
}
BOOL workspace_open_url(id self, SEL, id url) {
  return platform::workspace_open_url(simulated<platform::WorkspaceObject>(self, "-[NSWorkspace openURL:]"),
                                      payload_as<Url>(url, "-[NSWorkspace openURL:]").handle.get())
             ? 1
             : 0;
}
id url_with_string(id, SEL, id string) {
  const SimulationPool pool;
  platform::Url url = platform::url_with_string(text_of(string, "+[NSURL URLWithString:]"));
  // A string the simulation cannot parse gives nil, and no object is made.
  if (!url) return nullptr;
  return autorelease(make_object(c.url, 0, std::make_unique<Url>(std::move(url))));
}

// Timers: the timer keeps its block; the run loop keeps the timer until it is invalidated.
id timer_with_interval(id, SEL, double interval, BOOL repeats, TimerBlock block) {
  const char* function = "+[NSTimer timerWithTimeInterval:repeats:block:]";
  // For example, an interval of 60 passes, while 0.5e-10, a negative value or 2e6 is reported.
  plausible_length(interval, 0, 1e6, function);
  if (block == nullptr) rule_broken(std::string(function) + ": no block");
  auto payload = std::make_unique<Timer>();
  payload->block = Block_copy(block);
  Timer* timer = payload.get();
  // The object is made before the simulated timer so the closure can capture it and pass the timer
  // object to its block.
  const id object = make_object(c.timer, 0, std::move(payload));
  TimerBlock copied = timer->block;
  const SimulationPool pool;
  timer->handle = platform::timer_with_time_interval(interval, repeats != 0, [copied, object] { copied(object); });
  return autorelease(object);
}
void timer_set_tolerance(id self, SEL, double tolerance) {
  plausible_length(tolerance, 0, 1e6, "-[NSTimer setTolerance:]");
  platform::timer_set_tolerance(payload_as<Timer>(self, "-[NSTimer setTolerance:]").handle.get(), tolerance);
}
void timer_invalidate(id self, SEL) {
  auto& timer = payload_as<Timer>(self, "-[NSTimer invalidate]");
  platform::timer_invalidate(timer.handle.get());
  // Only a scheduled timer gives back the system hold and the retain taken by add_timer.
  // Invalidating twice, or invalidating an unscheduled timer, only reaches the simulation.
  if (timer.scheduled) {
    timer.scheduled = false;
    hold_for_the_system(self, -1);
    release(self, "-[NSTimer invalidate]");
  }
}
id main_run_loop(id, SEL) { return system_object(c.run_loop, nullptr); }
void add_timer(id, SEL, id timer, id mode) {
  auto& held = payload_as<Timer>(timer, "-[NSRunLoop addTimer:forMode:]");
  const auto platform_mode = simulated_mode(mode, "-[NSRunLoop addTimer:forMode:]");
  // The retain and hold are taken only the first time, so adding the timer under a second mode
  // keeps a single retain, which one invalidate balances.
  if (!held.scheduled) {
    held.scheduled = true;
    retain(timer, "-[NSRunLoop addTimer:forMode:]");
    hold_for_the_system(timer, +1);
  }
  // A mode the simulated loop never runs in: the timer is kept, and never fires.
  if (platform_mode) platform::main_run_loop_add_timer(held.handle.get(), *platform_mode);
}

// The login item service.
id main_app_service(id, SEL) {
  const SimulationPool pool;
  return system_object(c.app_service, platform::app_service_main_app());
}
long app_service_status(id self, SEL) {
  const SimulationPool pool;
  // The simulation's status is cast straight to long.
  return static_cast<long>(
      platform::app_service_status(simulated<platform::AppServiceObject>(self, "-[SMAppService status]")));
}
BOOL change_app_service(id self, id* error, bool enable) {
  const char* function =
      enable ? "-[SMAppService registerAndReturnError:]" : "-[SMAppService unregisterAndReturnError:]";
  const SimulationPool pool;
  platform::AppServiceError failure;
  auto* service = simulated<platform::AppServiceObject>(self, function);
  const bool done =
      enable ? platform::app_service_register(service, &failure) : platform::app_service_unregister(service, &failure);
  // *error is written only when the change fails and the caller gave a pointer. On success it is
  // left as it was.
  if (!done && error != nullptr) {
    auto payload = std::make_unique<Error>();
    // The message comes from the simulation's failure description, and the Error releases it when
    // deallocated.
    payload->description = make_string(failure.description);
    *error = autorelease(make_object(c.error, 0, std::move(payload)));
  }
  return done ? 1 : 0;
}
BOOL register_app_service(id self, SEL, id* error) { return change_app_service(self, error, true); }
BOOL unregister_app_service(id self, SEL, id* error) { return change_app_service(self, error, false); }
void open_login_items(id, SEL) {
  const SimulationPool pool;
  platform::app_service_open_system_settings_login_items();
}
// Returned without a retain; the NSError keeps its description alive.
id error_description(id self, SEL) { return payload_as<Error>(self, "-[NSError localizedDescription]").description; }

// A shared object, like the system's colours, that is not tied to any pool.
id constant_string(const char* text) {
  return make_shared_object(value_classes().string, std::make_unique<Text>(text));
}

// Erases the function's type. The encoding string passed with it must match the real signature:
// for example, v24@0:8@16 means a void return, self at offset 0, _cmd at 8 and an object at 16,
// for 24 bytes.
template <class F>
IMP imp(F* function) {
  return reinterpret_cast<IMP>(function);
}

}  // namespace

namespace gorvath_kelvo::frameworks {

void start_appkit() {
  // Classes are defined before any method, and superclasses before their subclasses. NSTextField,
  // NSStatusBarButton and NSImageView inherit NSControl's and NSView's methods, so setToolTip: on
  // a status bar button resolves to NSView's.
  const Class root = root_class();
  // The classes AppKit's documentation keeps to the main thread (the Main Thread Checker's
  // own: the application, the status bar, menus, views, screens).
  c.application = define_class("NSApplication", root);
  c.status_bar = define_class("NSStatusBar", root);
  c.status_item = define_class("NSStatusItem", root);
  c.menu = define_class("NSMenu", root);
  c.menu_item = define_class("NSMenuItem", root);
  c.view = define_class("NSView", root);
  c.control = define_class("NSControl", c.view);
  c.text_field = define_class("NSTextField", c.control);
  c.button = define_class("NSStatusBarButton", c.control);
  c.image_view = define_class("NSImageView", c.control);
  c.screen = define_class("NSScreen", root);
  // These seven classes are marked main-thread-only.
  for (Class cls : {c.application, c.status_bar, c.status_item, c.menu, c.menu_item, c.view, c.screen})
    main_thread_only(cls);
  c.process_info = define_class("NSProcessInfo", root);
  c.activity = define_class("__NSActivity", root);
  c.image = define_class("NSImage", root);
  c.color = define_class("NSColor", root);
  c.font = define_class("NSFont", root);
  c.running_application = define_class("NSRunningApplication", root);
  c.notification_center = define_class("NSNotificationCenter", root);
  c.operation_queue = define_class("NSOperationQueue", root);
  c.workspace = define_class("NSWorkspace", root);
  c.url = define_class("NSURL", root);
  c.timer = define_class("NSTimer", root);
  c.run_loop = define_class("NSRunLoop", root);
  c.app_service = define_class("SMAppService", root);
  c.error = define_class("NSError", root);
  c.observer = define_class("__NSObserver", root);

  define_class_method(c.application, "sharedApplication", imp(&shared_application), "@16@0:8");
  define_method(c.application, "setDelegate:", imp(&application_set_delegate), "v24@0:8@16");
  define_method(c.application, "run", imp(&application_run), "v16@0:8");
  define_method(c.application, "terminate:", imp(&application_terminate), "v24@0:8@16");
  define_class_method(c.process_info, "processInfo", imp(&process_info), "@16@0:8");
  define_method(c.process_info, "beginActivityWithOptions:reason:", imp(&begin_activity), "@32@0:8Q16@24");
  define_method(c.process_info, "endActivity:", imp(&end_activity), "v24@0:8@16");
  define_class_method(c.status_bar, "systemStatusBar", imp(&system_status_bar), "@16@0:8");
  define_method(c.status_bar, "statusItemWithLength:", imp(&status_item_with_length), "@24@0:8d16");
  define_method(c.status_item, "button", imp(&status_item_button), "@16@0:8");
  define_method(c.status_item, "setMenu:", imp(&status_item_set_menu), "v24@0:8@16");
  define_method(c.button, "setImage:", imp(&button_set_image), "v24@0:8@16");
  define_method(c.button, "setTitle:", imp(&button_set_title), "v24@0:8@16");
  // A CGRect of four doubles takes 32 bytes after offset 16, which gives 48.
  define_method(c.view, "initWithFrame:", imp(&view_init_with_frame), "@48@0:8{CGRect={CGPoint=dd}{CGSize=dd}}16");
  define_method(c.view, "frame", imp(&view_frame), "{CGRect={CGPoint=dd}{CGSize=dd}}16@0:8");
  define_method(c.view, "setFrame:", imp(&view_set_frame), "v48@0:8{CGRect={CGPoint=dd}{CGSize=dd}}16");
  define_method(c.view, "setFrameOrigin:", imp(&view_set_frame_origin), "v32@0:8{CGPoint=dd}16");
  define_method(c.view, "addSubview:", imp(&view_add_subview), "v24@0:8@16");
  define_method(c.view, "setToolTip:", imp(&view_set_tool_tip), "v24@0:8@16");
  define_method(c.view, "setAccessibilityLabel:", imp(&view_set_accessibility_label), "v24@0:8@16");
  define_method(c.view, "setAccessibilityElement:", imp(&view_set_accessibility_element), "v20@0:8c16");
  define_method(c.control, "setFont:", imp(&control_set_font), "v24@0:8@16");
  define_method(c.control, "sizeToFit", imp(&control_size_to_fit), "v16@0:8");
  define_class_method(c.text_field, "labelWithString:", imp(&label_with_string), "@24@0:8@16");
  define_method(c.text_field, "setTextColor:", imp(&text_field_set_text_color), "v24@0:8@16");
  define_class_method(c.image_view, "imageViewWithImage:", imp(&image_view_with_image), "@24@0:8@16");
  define_method(c.image_view, "setContentTintColor:", imp(&image_view_set_content_tint_color), "v24@0:8@16");
  define_class_method(c.font, "systemFontOfSize:weight:", imp(&system_font), "@32@0:8d16d24");
  define_class_method(c.color, "labelColor", imp(&label_color), "@16@0:8");
  define_class_method(c.color, "secondaryLabelColor", imp(&secondary_label_color), "@16@0:8");
  define_class_method(c.color, "controlAccentColor", imp(&control_accent_color), "@16@0:8");
  define_method(c.image, "initWithData:", imp(&image_init_with_data), "@24@0:8@16");
  define_method(c.image, "setSize:", imp(&image_set_size), "v32@0:8{CGSize=dd}16");
  define_method(c.image, "setTemplate:", imp(&image_set_template), "v20@0:8c16");
  define_class_method(c.image,
                      "imageWithSystemSymbolName:accessibilityDescription:", imp(&image_with_system_symbol_name),
                      "@32@0:8@16@24");
  define_method(c.menu, "init", imp(&menu_init), "@16@0:8");
  define_method(c.menu, "setAutoenablesItems:", imp(&menu_set_autoenables_items), "v20@0:8c16");
  define_method(c.menu, "setDelegate:", imp(&menu_set_delegate), "v24@0:8@16");
  define_method(c.menu, "removeAllItems", imp(&menu_remove_all_items), "v16@0:8");
  define_method(c.menu, "addItem:", imp(&menu_add_item), "v24@0:8@16");
  define_class_method(c.menu_item, "separatorItem", imp(&separator_item), "@16@0:8");
  define_method(c.menu_item, "initWithTitle:action:keyEquivalent:", imp(&menu_item_init), "@40@0:8@16:24@32");
  define_method(c.menu_item, "setEnabled:", imp(&menu_item_set_enabled), "v20@0:8c16");
  define_method(c.menu_item, "setTarget:", imp(&menu_item_set_target), "v24@0:8@16");
  define_method(c.menu_item, "setTag:", imp(&menu_item_set_tag), "v24@0:8q16");
  define_method(c.menu_item, "tag", imp(&menu_item_tag), "q16@0:8");
  define_method(c.menu_item, "setState:", imp(&menu_item_set_state), "v24@0:8q16");
  define_method(c.menu_item, "setView:", imp(&menu_item_set_view), "v24@0:8@16");
  define_class_method(c.screen, "screens", imp(&screens), "@16@0:8");
  define_method(c.screen, "deviceDescription", imp(&screen_device_description), "@16@0:8");
  define_method(c.screen, "localizedName", imp(&screen_localized_name), "@16@0:8");
  define_class_method(c.screen, "screensHaveSeparateSpaces", imp(&screens_have_separate_spaces), "c16@0:8");
  define_class_method(c.running_application,
                      "runningApplicationsWithBundleIdentifier:", imp(&running_applications_with_bundle_identifier),
                      "@24@0:8@16");
  define_method(c.running_application, "processIdentifier", imp(&process_identifier), "i16@0:8");
  define_method(c.running_application, "isTerminated", imp(&is_terminated), "c16@0:8");
  define_class_method(c.notification_center, "defaultCenter", imp(&default_center), "@16@0:8");
  define_method(c.notification_center, "addObserverForName:object:queue:usingBlock:", imp(&add_observer),
                "@48@0:8@16@24@32@?40");
  define_method(c.notification_center, "removeObserver:", imp(&remove_observer), "v24@0:8@16");
  define_class_method(c.operation_queue, "mainQueue", imp(&main_queue), "@16@0:8");
  define_class_method(c.workspace, "sharedWorkspace", imp(&shared_workspace), "@16@0:8");
  define_method(c.workspace, "notificationCenter", imp(&workspace_notification_center), "@16@0:8");
  define_method(c.workspace, "openURL:", imp(&workspace_open_url), "c24@0:8@16");
  define_class_method(c.url, "URLWithString:", imp(&url_with_string), "@24@0:8@16");
  // The double is at offset 16, the BOOL at 24 and the block at 28, for 36 in all.
  define_class_method(c.timer, "timerWithTimeInterval:repeats:block:", imp(&timer_with_interval), "@36@0:8d16c24@?28");
  define_method(c.timer, "setTolerance:", imp(&timer_set_tolerance), "v24@0:8d16");
  define_method(c.timer, "invalidate", imp(&timer_invalidate), "v16@0:8");
  define_class_method(c.run_loop, "mainRunLoop", imp(&main_run_loop), "@16@0:8");
  define_method(c.run_loop, "addTimer:forMode:", imp(&add_timer), "v32@0:8@16@24");
  define_class_method(c.app_service, "mainAppService", imp(&main_app_service), "@16@0:8");
  define_method(c.app_service, "status", imp(&app_service_status), "q16@0:8");
  define_method(c.app_service, "registerAndReturnError:", imp(&register_app_service), "c24@0:8^@16");
  define_method(c.app_service, "unregisterAndReturnError:", imp(&unregister_app_service), "c24@0:8^@16");
  define_class_method(c.app_service, "openSystemSettingsLoginItems", imp(&open_login_items), "v16@0:8");
  define_method(c.error, "localizedDescription", imp(&error_description), "@16@0:8");

  // The two mode constants carry the CFRunLoop mode names rather than their own NS names.
  NSDefaultRunLoopMode = constant_string("kCFRunLoopDefaultMode");
  NSRunLoopCommonModes = constant_string("kCFRunLoopCommonModes");
  NSApplicationDidChangeScreenParametersNotification =
      constant_string("NSApplicationDidChangeScreenParametersNotification");
  NSWorkspaceWillSleepNotification = constant_string("NSWorkspaceWillSleepNotification");
  NSWorkspaceDidWakeNotification = constant_string("NSWorkspaceDidWakeNotification");
}

}  // namespace gorvath_kelvo::frameworks
