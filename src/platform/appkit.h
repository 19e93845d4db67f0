#pragma once

// Platform: AppKit and Foundation (application, status bar, menus, views, images, screens,
// running applications, workspace, notifications, timers, URLs, pools).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core_foundation.h"
#include "platform/handle.h"
#include "platform/run_loop.h"
#include "platform/runtime.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform {

/// An autorelease pool for the lifetime of the object (@autoreleasepool).
class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

 private:
  void* pool_;
};

/// The application object (NSApplication).
struct ApplicationObject;

/// NSApplication sharedApplication: the shared application object, created if needed;
/// borrowed, valid for the life of the process. Main thread only.
ApplicationObject* shared_application();

/// +[NSScreen screensHaveSeparateSpaces]: the "Displays have separate Spaces" setting.
bool screens_have_separate_spaces();

/// A running application (NSRunningApplication).
struct RunningApplicationObject;
/// Drops one strong reference.
void running_application_release(RunningApplicationObject* application);
using RunningApplication = Owned<RunningApplicationObject, running_application_release>;

/// NSRunningApplication runningApplicationsWithBundleIdentifier:, in the system's order;
/// possibly none. Call inside an AutoreleasePool.
std::vector<RunningApplication> running_applications_with_bundle_identifier(std::string_view bundle_identifier);

/// processIdentifier of a running application.
ProcessId running_application_process_identifier(const RunningApplicationObject* application);

/// isTerminated of a running application.
bool running_application_is_terminated(const RunningApplicationObject* application);

/// An image (NSImage).
struct ImageObject;
void image_release(ImageObject* image);
using Image = Owned<ImageObject, image_release>;

/// [[NSImage alloc] initWithData:] with an NSData holding a copy of the bytes: an image,
/// or an empty handle when the data cannot be decoded.
Image image_init_with_data(std::span<const unsigned char> bytes);
/// setSize: in points.
void image_set_size(ImageObject* image, double width, double height);
/// setTemplate:.
void image_set_template(ImageObject* image, bool is_template);

/// A button (NSButton), such as a status item's; the handle is a strong reference.
struct ButtonObject;
void button_release(ButtonObject* button);
using Button = Owned<ButtonObject, button_release>;

/// A second strong reference to the same button.
Button button_retain(ButtonObject* button);
/// NSButton setImage: (none clears it).
void button_set_image(ButtonObject* button, ImageObject* image);
/// NSButton setTitle:.
void button_set_title(ButtonObject* button, std::string_view title);

/// A timer (NSTimer); the handle is a strong reference.
struct TimerObject;
void timer_release(TimerObject* timer);
using Timer = Owned<TimerObject, timer_release>;

/// The block a timer runs. The timer keeps it (and what it captures) in a record of its
/// own until the timer has been invalidated and its last reference goes.
using TimerBlock = std::function<void()>;

/// NSTimer timerWithTimeInterval:repeats:block:, not yet scheduled.
Timer timer_with_time_interval(double seconds, bool repeats, TimerBlock block);
/// setTolerance: in seconds.
void timer_set_tolerance(TimerObject* timer, double seconds);
/// [[NSRunLoop mainRunLoop] addTimer:forMode:]: the timer fires on the main thread while
/// the main run loop runs in that mode; a one-shot timer is invalidated once it has fired.
void main_run_loop_add_timer(TimerObject* timer, RunLoopMode mode);
/// invalidate: the timer never fires again and the run loop lets go of it.
void timer_invalidate(TimerObject* timer);

/// A screen of the application framework (NSScreen).
struct ScreenObject;
void screen_release(ScreenObject* screen);
using ScreenRef = Owned<ScreenObject, screen_release>;

/// NSScreen screens, copied into a list (NSArray count and getObjects:), each retained.
std::vector<ScreenRef> screen_screens();
/// [[screen deviceDescription] objectForKey:key]: the value (retained), or an empty
/// reference. Values are Foundation objects bridged to CoreFoundation ones.
CFRef screen_device_description_value(const ScreenObject* screen, std::string_view key);
/// localizedName of a screen, as UTF-8.
std::string screen_localized_name(const ScreenObject* screen);

/// [value isKindOfClass:[NSNumber class]].
bool ns_object_is_number(const CFObject* value);
/// NSNumber unsignedIntValue.
std::uint32_t ns_number_unsigned_int_value(const CFObject* number);

}  // namespace gorvath_kelvo::platform

// The application's event loop, the status bar, menus, views, notifications and the
// workspace: what the menu-bar application is made of. All of it is for the main thread
// only, except where a function says otherwise.
namespace gorvath_kelvo::platform {

/// NSApplication run: runs the application's event loop (the main run loop) until the
/// application terminates. Main thread only.
void application_run(ApplicationObject* application);

/// NSApplication terminate: with no sender: the application tells its delegate
/// (applicationWillTerminate:) and ends the process with status 0. Does not return.
void application_terminate(ApplicationObject* application);

/// NSApplication setDelegate:: the object the application tells of its end
/// (applicationWillTerminate:, a method taking the notification). The application does not
/// keep the delegate alive; null removes it.
void application_set_delegate(ApplicationObject* application, ObjcObject* delegate);

/// What an activity asks of the system (NSActivityOptions): user-initiated work that keeps
/// the application out of App Nap while still letting the system sleep when idle
/// (NSActivityUserInitiatedAllowingIdleSystemSleep).
enum class ActivityOptions : std::uint64_t { UserInitiatedAllowingIdleSystemSleep = 0x00EFFFFFULL };

/// An activity begun with the process information agent: the token that ends it.
struct ActivityObject;
/// Drops one strong reference to the token (it does not end the activity).
void activity_release(ActivityObject* activity);
using Activity = Owned<ActivityObject, activity_release>;

/// [[NSProcessInfo processInfo] beginActivityWithOptions:reason:]: the activity's token,
/// retained for the caller (the method's result is autoreleased: call inside an
/// AutoreleasePool). Any thread.
Activity process_info_begin_activity(ActivityOptions options, std::string_view reason);
/// [[NSProcessInfo processInfo] endActivity:]: the activity ends. Any thread.
void process_info_end_activity(ActivityObject* activity);

/// The system status bar (NSStatusBar).
struct StatusBarObject;

/// NSStatusBar systemStatusBar: borrowed, valid for the life of the process.
StatusBarObject* status_bar_system_status_bar();

/// NSVariableStatusItemLength: the item is as wide as its content.
inline constexpr double kVariableStatusItemLength = -1.0;

/// A status item (NSStatusItem); it shows in the menu bar until its last reference goes.
struct StatusItemObject;
void status_item_release(StatusItemObject* item);
using StatusItem = Owned<StatusItemObject, status_item_release>;

/// statusItemWithLength:, retained for the caller.
StatusItem status_bar_status_item_with_length(StatusBarObject* status_bar, double length);
/// NSStatusItem button: the item's button, borrowed (valid while the item is), or null when
/// the item has none.
ButtonObject* status_item_button(StatusItemObject* item);

/// NSView setToolTip: of a button.
void button_set_tool_tip(ButtonObject* button, std::string_view tool_tip);
/// NSView setAccessibilityLabel: of a button.
void button_set_accessibility_label(ButtonObject* button, std::string_view label);

/// NSControlStateValue.
enum class ControlState { Mixed = -1, Off = 0, On = 1 };

/// A menu (NSMenu); the handle is a strong reference.
struct MenuObject;
void menu_release(MenuObject* menu);
using Menu = Owned<MenuObject, menu_release>;

/// A menu item (NSMenuItem); the handle is a strong reference.
struct MenuItemObject;
void menu_item_release(MenuItemObject* item);
using MenuItem = Owned<MenuItemObject, menu_item_release>;

/// A menu delegate's `menuNeedsUpdate:` and a menu item's action, as methods of a runtime
/// class: the runtime passes the menu, or the chosen item as the sender.
using MenuDelegateMethod = void (*)(ObjcObject* self, Selector command, MenuObject* menu);
using MenuActionMethod = void (*)(ObjcObject* self, Selector command, MenuItemObject* sender);
/// class_addMethod with the type encoding "v@:@" for those two kinds of method: false when
/// the class has a method of that selector already.
bool class_add_method(ObjcClass* cls, Selector selector, MenuDelegateMethod implementation);
bool class_add_method(ObjcClass* cls, Selector selector, MenuActionMethod implementation);

/// NSStatusItem setMenu:: clicking the item opens this menu; the item keeps a strong
/// reference to it (null detaches it).
void status_item_set_menu(StatusItemObject* item, MenuObject* menu);

/// [NSMenu new]: an empty menu that enables its items automatically and has no delegate.
Menu menu_new();
/// setAutoenablesItems:. When on, an item is enabled exactly when it has an action and
/// its target responds to it; when off, each item's own enabled flag decides.
void menu_set_autoenables_items(MenuObject* menu, bool autoenables);
/// setDelegate: (a weak reference): before the menu opens, the delegate is sent
/// `menuNeedsUpdate:` with the menu, on the main thread, if it responds to it.
void menu_set_delegate(MenuObject* menu, ObjcObject* delegate);
/// removeAllItems.
void menu_remove_all_items(MenuObject* menu);
/// addItem:: appends the item; the menu keeps a strong reference to it.
void menu_add_item(MenuObject* menu, MenuItemObject* item);

/// [[NSMenuItem alloc] initWithTitle:action:keyEquivalent:] with `action` null for none:
/// a new item, enabled, with tag 0, state off, no target and no view.
MenuItem menu_item_init_with_title(std::string_view title, Selector action, std::string_view key_equivalent);
/// [NSMenuItem separatorItem], retained for the caller.
MenuItem menu_item_separator_item();
/// setEnabled:.
void menu_item_set_enabled(MenuItemObject* item, bool enabled);
/// setTarget: (a weak reference): choosing the item sends its action to the target with
/// the item as the sender, on the main thread.
void menu_item_set_target(MenuItemObject* item, ObjcObject* target);
/// setTag: (an NSInteger).
void menu_item_set_tag(MenuItemObject* item, long tag);
/// tag.
long menu_item_tag(MenuItemObject* item);
/// setState:: On shows a checkmark.
void menu_item_set_state(MenuItemObject* item, ControlState state);

/// A view (NSView and its subclasses: labels, image views); the handle is a strong
/// reference. Frames are in the superview's coordinates: points, origin at the lower left.
struct ViewObject;
void view_release(ViewObject* view);
using View = Owned<ViewObject, view_release>;

/// setView:: the item shows the view instead of its title and keeps a strong reference
/// to it (null removes it).
void menu_item_set_view(MenuItemObject* item, ViewObject* view);

/// [[NSView alloc] initWithFrame:].
View view_init_with_frame(Rect frame);
/// frame.
Rect view_frame(const ViewObject* view);
/// setFrameOrigin:.
void view_set_frame_origin(ViewObject* view, Point origin);
/// setFrame:.
void view_set_frame(ViewObject* view, Rect frame);
/// addSubview:: appended on top of the earlier subviews; the view keeps a strong
/// reference to it.
void view_add_subview(ViewObject* view, ViewObject* subview);
/// setAccessibilityElement:.
void view_set_accessibility_element(ViewObject* view, bool is_element);

/// A colour (NSColor).
struct ColorObject;
void color_release(ColorObject* color);
using Color = Owned<ColorObject, color_release>;

/// NSColor labelColor, secondaryLabelColor and controlAccentColor: the named system
/// colours, which follow the appearance.
Color color_label_color();
Color color_secondary_label_color();
Color color_control_accent_color();

/// A font (NSFont).
struct FontObject;
void font_release(FontObject* font);
using Font = Owned<FontObject, font_release>;

/// The NSFontWeight constants the program uses.
enum class FontWeight { Regular, Medium, Semibold, Bold };

/// NSFont systemFontOfSize:weight:.
Font font_system_font_of_size(double size, FontWeight weight);

/// [NSTextField labelWithString:], retained for the caller: a label showing the text in
/// the system font, sized to fit it.
View text_field_label_with_string(std::string_view text);
/// NSTextField setTextColor:.
void text_field_set_text_color(ViewObject* label, ColorObject* color);
/// NSControl setFont:.
void control_set_font(ViewObject* control, FontObject* font);
/// NSControl sizeToFit: the frame takes the size that fits the content; the origin stays.
void control_size_to_fit(ViewObject* control);

/// [NSImage imageWithSystemSymbolName:accessibilityDescription:], retained for the
/// caller: the system's symbol image of that name, or an empty handle when the system has
/// none.
Image image_with_system_symbol_name(std::string_view name, std::optional<std::string_view> accessibility_description);
/// [NSImageView imageViewWithImage:], retained for the caller: an image view as large as
/// the image.
View image_view_with_image(ImageObject* image);
/// NSImageView setContentTintColor:.
void image_view_set_content_tint_color(ViewObject* image_view, ColorObject* color);

/// A notification center (NSNotificationCenter).
struct NotificationCenterObject;

/// An operation queue (NSOperationQueue).
struct OperationQueueObject;

/// An observer token handed out by a notification center.
struct ObserverObject;
void observer_release(ObserverObject* observer);
using Observer = Owned<ObserverObject, observer_release>;

/// The block an observer runs for each notification (the notification itself is not
/// passed on). The center keeps it in a record of its own until the observer has been
/// removed and its token released; it goes on the thread that lets go of it last.
using NotificationBlock = std::function<void()>;

/// The notification names the program observes.
inline constexpr std::string_view kApplicationDidChangeScreenParametersNotification =
    "NSApplicationDidChangeScreenParametersNotification";
inline constexpr std::string_view kWorkspaceWillSleepNotification = "NSWorkspaceWillSleepNotification";
inline constexpr std::string_view kWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";

/// NSNotificationCenter defaultCenter: borrowed, valid for the life of the process.
NotificationCenterObject* notification_center_default_center();
/// NSOperationQueue mainQueue: operations run on the main thread, from the main run loop.
/// Borrowed, valid for the life of the process.
OperationQueueObject* operation_queue_main_queue();
/// addObserverForName:object:nil queue:usingBlock:: from now on the block runs on `queue`
/// for every notification of that name, whoever posts it. Gives the token (retained) that
/// `notification_center_remove_observer` takes.
Observer notification_center_add_observer(NotificationCenterObject* center, std::string_view name,
                                          OperationQueueObject* queue, NotificationBlock block);
/// removeObserver:: the block does not run again; the center lets go of it.
void notification_center_remove_observer(NotificationCenterObject* center, ObserverObject* observer);

/// The shared workspace (NSWorkspace).
struct WorkspaceObject;

/// NSWorkspace sharedWorkspace: borrowed, valid for the life of the process.
WorkspaceObject* workspace_shared_workspace();
/// NSWorkspace notificationCenter: the workspace's own center (sleep and wake are posted
/// there, not on the default center); borrowed, valid as long as the workspace.
NotificationCenterObject* workspace_notification_center(WorkspaceObject* workspace);

/// A URL (NSURL).
struct UrlObject;
void url_release(UrlObject* url);
using Url = Owned<UrlObject, url_release>;

/// [NSURL URLWithString:]: the URL, or an empty handle when the text is not a valid URL.
Url url_with_string(std::string_view text);
/// NSWorkspace openURL:: whether the URL could be opened.
bool workspace_open_url(WorkspaceObject* workspace, UrlObject* url);

}  // namespace gorvath_kelvo::platform
