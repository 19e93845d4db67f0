/*
 * Implements the AppKit and Foundation wrappers of platform/appkit.h by sending Objective-C
 * messages with apple::send, taking classes and selectors from the shared tables apple::classes()
 * and apple::messages(). Each opaque handle type is the object pointer cast with apple::as, and
 * each *_release drops one strong reference with objc_release. Results of alloc/init and new are
 * already owned and are wrapped as they are. Class-method and property results (+0) go through
 * retained(), which gives the caller its own reference. Timer and observer blocks capture a shared
 * record holding the std::function, so the C++ callable lives as long as the block's copy.
 */
#include "platform/appkit.h"

#include <memory>
#include <utility>

#include "platform/apple/macos.h"
#include "platform/apple/objc_bridge.h"
#include "platform/apple/support.h"

namespace gorvath_kelvo::platform {

using apple::as;
using apple::send;

namespace {

// Shorthands for apple's tables of classes and selectors.
const apple::Classes& classes() { return apple::classes(); }
const apple::Messages& messages() { return apple::messages(); }

// Casts any of the opaque handle types back to the object pointer it is.
template <class Handle>
id object(Handle* handle) {
  return as<id>(handle);
}

/// A +0 result (a class method's or a property's) as an owning handle: one more strong
/// reference, for the caller.
template <class Handle>
Handle* retained(id result) {
  return as<Handle*>(::objc_retain(result));
}

/// The elements of an NSArray in order (count, then getObjects:range:), each retained for
/// the caller.
template <class Owning, class Handle>
std::vector<Owning> retained_elements(id array) {
  // The count comes first so the buffer can be sized; an empty array skips getObjects:range: and
  // gives an empty vector.
  const NSUInteger count = send(array, messages().count);
  std::vector<id> elements(count);
  // The buffer gets +0 pointers; the loop below retains each one, so three screens give three
  // handles that each own one reference.
  if (count > 0) send(array, messages().getObjects_range_, elements.data(), NSRange{0, count});
  std::vector<Owning> owned;
  owned.reserve(count);
  for (id element : elements) owned.emplace_back(retained<Handle>(element));
  return owned;
}

// x and y become the origin, width and height the size; view_frame converts back the same way.
NSRect ns_rect(Rect rect) { return NSRect{{rect.x, rect.y}, {rect.width, rect.height}}; }

NSRunLoopMode ns_mode(RunLoopMode mode) {
  return apple::run_loop_mode(mode, NSDefaultRunLoopMode, NSRunLoopCommonModes);
}

// Regular, and any value not listed, falls back to NSFontWeightRegular, so every input gives a
// weight.
NSFontWeight ns_font_weight(FontWeight weight) {
  switch (weight) {
    case FontWeight::Medium: return NSFontWeightMedium;
    case FontWeight::Semibold: return NSFontWeightSemibold;
    case FontWeight::Bold: return NSFontWeightBold;
    case FontWeight::Regular: break;
  }
  return NSFontWeightRegular;
}

/// A notification name as the center compares it: AppKit's exported constant where the name
/// is one of its own, otherwise a string of the text.
apple::String notification_name(std::string_view name) {
  // The three names the header exports map to AppKit's own constants; any other text is made into
  // a new string from its UTF-8.
  const std::pair<std::string_view, NSNotificationName> exported[] = {
      {kApplicationDidChangeScreenParametersNotification, NSApplicationDidChangeScreenParametersNotification},
      {kWorkspaceWillSleepNotification, NSWorkspaceWillSleepNotification},
      {kWorkspaceDidWakeNotification, NSWorkspaceDidWakeNotification},
  };
  for (const auto& [text, constant] : exported) {
    if (name == text) return apple::String(as<CFStringRef>(constant));
  }
  return apple::String(name);
}

// The temporary string lives until the function returns, which is after the setter has been sent.
void set_text(id receiver, const apple::Message<void(id)>& message, std::string_view text) {
  const apple::String string(text);
  send(receiver, message, string.ns());
}

}  // namespace

// Push and pop pair in stack order on one thread; copying is deleted so one pool is never popped
// twice.
AutoreleasePool::AutoreleasePool() : pool_(objc_autoreleasePoolPush()) {}

AutoreleasePool::~AutoreleasePool() { objc_autoreleasePoolPop(pool_); }

ApplicationObject* shared_application() {
  // Not retained: the header treats the shared application as borrowed for the life of the
  // process.
  return as<ApplicationObject*>(send(classes().NSApplication, messages().sharedApplication));
}

bool screens_have_separate_spaces() { return send(classes().NSScreen, messages().screensHaveSeparateSpaces); }

void running_application_release(RunningApplicationObject* application) { ::objc_release(object(application)); }

// The class method's array is autoreleased, hence the header's AutoreleasePool rule; each element
// is retained so the handles outlive the pool.
std::vector<RunningApplication> running_applications_with_bundle_identifier(std::string_view bundle_identifier) {
  const apple::String identifier(bundle_identifier);
  const id applications =
      send(classes().NSRunningApplication, messages().runningApplicationsWithBundleIdentifier_, identifier.ns());
  return retained_elements<RunningApplication, RunningApplicationObject>(applications);
}

ProcessId running_application_process_identifier(const RunningApplicationObject* application) {
  return send(object(application), messages().processIdentifier);
}

bool running_application_is_terminated(const RunningApplicationObject* application) {
  return send(object(application), messages().isTerminated);
}

void image_release(ImageObject* image) { ::objc_release(object(image)); }

Image image_init_with_data(std::span<const unsigned char> bytes) {
  // A CFData is an NSData (toll-free bridged); made and released here, it needs no
  // autorelease pool.
  const CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
  // A failed CFDataCreate gives an empty Image without involving NSImage.
  if (data == nullptr) return Image();
  // alloc/init gives an owned object, or nil when the bytes are not an image; the Image takes
  // either as it is, with no further retain.
  const id image = send(send(classes().NSImage, messages().alloc), messages().initWithData_, as<id>(data));
  CFRelease(data);
  return Image(as<ImageObject*>(image));
}

void image_set_size(ImageObject* image, double width, double height) {
  send(object(image), messages().setSize_, NSSize{width, height});
}

void image_set_template(ImageObject* image, bool is_template) {
  send(object(image), messages().setTemplate_, is_template);
}

void button_release(ButtonObject* button) { ::objc_release(object(button)); }

// retained() adds one reference, so the new Button and the original handle each release their own.
Button button_retain(ButtonObject* button) { return Button(retained<ButtonObject>(object(button))); }

void button_set_image(ButtonObject* button, ImageObject* image) {
  send(object(button), messages().setImage_, object(image));
}

void button_set_title(ButtonObject* button, std::string_view title) {
  set_text(object(button), messages().setTitle_, title);
}

void timer_release(TimerObject* timer) { ::objc_release(object(timer)); }

Timer timer_with_time_interval(double seconds, bool repeats, TimerBlock block) {
  // The timer copies the block, and with it the shared record, when it is made; the copy
  // goes when the timer is deallocated, which is after it has been invalidated and its
  // last reference has gone.
  const auto record = std::make_shared<TimerBlock>(std::move(block));
  const id timer = send(classes().NSTimer, messages().timerWithTimeInterval_repeats_block_, seconds, repeats, ^(id) {
    // The check skips an empty std::function, which would throw std::bad_function_call if called.
    if (*record) (*record)();
  });
  // The factory's result is +0, so retained() gives the caller a reference of its own.
  return Timer(retained<TimerObject>(timer));
}

void timer_set_tolerance(TimerObject* timer, double seconds) { send(object(timer), messages().setTolerance_, seconds); }

void main_run_loop_add_timer(TimerObject* timer, RunLoopMode mode) {
  send(send(classes().NSRunLoop, messages().mainRunLoop), messages().addTimer_forMode_, object(timer), ns_mode(mode));
}

void timer_invalidate(TimerObject* timer) { send(object(timer), messages().invalidate); }

void screen_release(ScreenObject* screen) { ::objc_release(object(screen)); }

std::vector<ScreenRef> screen_screens() {
  return retained_elements<ScreenRef, ScreenObject>(send(classes().NSScreen, messages().screens));
}

// The dictionary's value is +0; CFRetain gives the CFRef its own reference, and a missing key
// gives an empty CFRef.
CFRef screen_device_description_value(const ScreenObject* screen, std::string_view key) {
  const apple::String key_string(key);
  const id description = send(object(screen), messages().deviceDescription);
  const id value = send(description, messages().objectForKey_, key_string.ns());
  if (value == nullptr) return CFRef();
  return CFRef(as<CFObject*>(CFRetain(value)));
}

std::string screen_localized_name(const ScreenObject* screen) {
  // When utf8 gives no text for the name, the result is an empty string.
  return apple::utf8(as<CFStringRef>(send(object(screen), messages().localizedName))).value_or("");
}

bool ns_object_is_number(const CFObject* value) {
  // isKindOfClass: counts subclasses of NSNumber too.
  return send(object(value), messages().isKindOfClass_, classes().NSNumber);
}

std::uint32_t ns_number_unsigned_int_value(const CFObject* number) {
  return send(object(number), messages().unsignedIntValue);
}

void application_run(ApplicationObject* application) { send(object(application), messages().run); }

void application_terminate(ApplicationObject* application) {
  // terminate: ends the process itself, with exit(), once the application has agreed to
  // terminate; nothing after it runs.
  send(object(application), messages().terminate_, nullptr);
}

void application_set_delegate(ApplicationObject* application, ObjcObject* delegate) {
  send(object(application), messages().setDelegate_, as<id>(delegate));
}

// Checks that the enum's number equals the SDK's constant, so the cast at the call passes AppKit's
// exact options.
static_assert(static_cast<NSActivityOptions>(ActivityOptions::UserInitiatedAllowingIdleSystemSleep) ==
              NSActivityUserInitiatedAllowingIdleSystemSleep);

void activity_release(ActivityObject* activity) { ::objc_release(object(activity)); }

Activity process_info_begin_activity(ActivityOptions options, std::string_view reason) {
  const apple::String text(reason);
  const id token =
      send(send(classes().NSProcessInfo, messages().processInfo), messages().beginActivityWithOptions_reason_,
           static_cast<NSActivityOptions>(options), text.ns());
  // The token comes back autoreleased and is retained to outlive the pool; releasing the Activity
  // does not end the activity, only process_info_end_activity does.
  return Activity(retained<ActivityObject>(token));
}

void process_info_end_activity(ActivityObject* activity) {
  send(send(classes().NSProcessInfo, messages().processInfo), messages().endActivity_, object(activity));
}

StatusBarObject* status_bar_system_status_bar() {
  return as<StatusBarObject*>(send(classes().NSStatusBar, messages().systemStatusBar));
}

void status_item_release(StatusItemObject* item) { ::objc_release(object(item)); }

StatusItem status_bar_status_item_with_length(StatusBarObject* status_bar, double length) {
  // retained() matters here: the item leaves the menu bar when its last reference goes.
  return StatusItem(retained<StatusItemObject>(send(object(status_bar), messages().statusItemWithLength_, length)));
}

ButtonObject* status_item_button(StatusItemObject* item) {
  // Not retained: the pointer is valid only while the item lives; use button_retain to keep it
  // longer.
  return as<ButtonObject*>(send(object(item), messages().button));
}

void button_set_tool_tip(ButtonObject* button, std::string_view tool_tip) {
  set_text(object(button), messages().setToolTip_, tool_tip);
}

void button_set_accessibility_label(ButtonObject* button, std::string_view label) {
  set_text(object(button), messages().setAccessibilityLabel_, label);
}

void menu_release(MenuObject* menu) { ::objc_release(object(menu)); }

void menu_item_release(MenuItemObject* item) { ::objc_release(object(item)); }

bool class_add_method(ObjcClass* cls, Selector selector, MenuDelegateMethod implementation) {
  // Both overloads wrap the function pointer as a method of self, selector and one object, which
  // is why they share the "v@:@" encoding.
  return apple::add_method(cls, selector, apple::OneObjectMethod(implementation));
}

bool class_add_method(ObjcClass* cls, Selector selector, MenuActionMethod implementation) {
  return apple::add_method(cls, selector, apple::OneObjectMethod(implementation));
}

void status_item_set_menu(StatusItemObject* item, MenuObject* menu) {
  send(object(item), messages().setMenu_, object(menu));
}

// new gives an owned object, so there is no retain here, unlike separatorItem below.
Menu menu_new() { return Menu(as<MenuObject*>(send(classes().NSMenu, messages().new_))); }

void menu_set_autoenables_items(MenuObject* menu, bool autoenables) {
  send(object(menu), messages().setAutoenablesItems_, autoenables);
}

void menu_set_delegate(MenuObject* menu, ObjcObject* delegate) {
  send(object(menu), messages().setDelegate_, object(delegate));
}

void menu_remove_all_items(MenuObject* menu) { send(object(menu), messages().removeAllItems); }

void menu_add_item(MenuObject* menu, MenuItemObject* item) { send(object(menu), messages().addItem_, object(item)); }

MenuItem menu_item_init_with_title(std::string_view title, Selector action, std::string_view key_equivalent) {
  const apple::String title_string(title);
  const apple::String key_string(key_equivalent);
  // A null Selector becomes a nil action, giving an item with no action; alloc/init gives an owned
  // item.
  const id item = send(send(classes().NSMenuItem, messages().alloc), messages().initWithTitle_action_keyEquivalent_,
                       title_string.ns(), as<SEL>(action), key_string.ns());
  return MenuItem(as<MenuItemObject*>(item));
}

MenuItem menu_item_separator_item() {
  // separatorItem is a class method's +0 result, hence retained().
  return MenuItem(retained<MenuItemObject>(send(classes().NSMenuItem, messages().separatorItem)));
}

void menu_item_set_enabled(MenuItemObject* item, bool enabled) { send(object(item), messages().setEnabled_, enabled); }

void menu_item_set_target(MenuItemObject* item, ObjcObject* target) {
  send(object(item), messages().setTarget_, object(target));
}

void menu_item_set_tag(MenuItemObject* item, long tag) { send(object(item), messages().setTag_, tag); }

long menu_item_tag(MenuItemObject* item) { return send(object(item), messages().tag); }

// The control states and the status item's length are AppKit's numbers, cast at the calls.
static_assert(std::to_underlying(ControlState::Mixed) == NSControlStateValueMixed);
static_assert(std::to_underlying(ControlState::Off) == NSControlStateValueOff);
static_assert(std::to_underlying(ControlState::On) == NSControlStateValueOn);
static_assert(kVariableStatusItemLength == NSVariableStatusItemLength);

void menu_item_set_state(MenuItemObject* item, ControlState state) {
  send(object(item), messages().setState_, static_cast<NSControlStateValue>(state));
}

void view_release(ViewObject* view) { ::objc_release(object(view)); }

void menu_item_set_view(MenuItemObject* item, ViewObject* view) {
  send(object(item), messages().setView_, object(view));
}

View view_init_with_frame(Rect frame) {
  // alloc/initWithFrame: gives an owned view, so it is wrapped without a retain.
  return View(
      as<ViewObject*>(send(send(classes().NSView, messages().alloc), messages().initWithFrame_, ns_rect(frame))));
}

Rect view_frame(const ViewObject* view) {
  const NSRect frame = send(object(view), messages().frame);
  return Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height};
}

void view_set_frame_origin(ViewObject* view, Point origin) {
  send(object(view), messages().setFrameOrigin_, NSPoint{origin.x, origin.y});
}

void view_set_frame(ViewObject* view, Rect frame) { send(object(view), messages().setFrame_, ns_rect(frame)); }

void view_add_subview(ViewObject* view, ViewObject* subview) {
  send(object(view), messages().addSubview_, object(subview));
}

void view_set_accessibility_element(ViewObject* view, bool is_element) {
  send(object(view), messages().setAccessibilityElement_, is_element);
}

void color_release(ColorObject* color) { ::objc_release(object(color)); }

// The named colours are class-method results at +0, each retained for its Color handle.
Color color_label_color() { return Color(retained<ColorObject>(send(classes().NSColor, messages().labelColor))); }

Color color_secondary_label_color() {
  return Color(retained<ColorObject>(send(classes().NSColor, messages().secondaryLabelColor)));
}

Color color_control_accent_color() {
  return Color(retained<ColorObject>(send(classes().NSColor, messages().controlAccentColor)));
}

void font_release(FontObject* font) { ::objc_release(object(font)); }

Font font_system_font_of_size(double size, FontWeight weight) {
  return Font(
      retained<FontObject>(send(classes().NSFont, messages().systemFontOfSize_weight_, size, ns_font_weight(weight))));
}

View text_field_label_with_string(std::string_view text) {
  const apple::String string(text);
  // labelWithString: gives +0, so the label is retained for the View handle.
  return View(retained<ViewObject>(send(classes().NSTextField, messages().labelWithString_, string.ns())));
}

void text_field_set_text_color(ViewObject* label, ColorObject* color) {
  send(object(label), messages().setTextColor_, object(color));
}

void control_set_font(ViewObject* control, FontObject* font) {
  send(object(control), messages().setFont_, object(font));
}

void control_size_to_fit(ViewObject* control) { send(object(control), messages().sizeToFit); }

Image image_with_system_symbol_name(std::string_view name, std::optional<std::string_view> accessibility_description) {
  const apple::String name_string(name);
  // With no description the message gets nil; the optional keeps the string alive until after the
  // send.
  const std::optional<apple::String> description =
      accessibility_description ? std::optional<apple::String>(std::in_place, *accessibility_description)
                                : std::nullopt;
  const id image = send(classes().NSImage, messages().imageWithSystemSymbolName_accessibilityDescription_,
                        name_string.ns(), description ? description->ns() : nullptr);
  // A missing symbol gives nil, objc_retain of nil is nil, and the handle is empty.
  return Image(retained<ImageObject>(image));
}

View image_view_with_image(ImageObject* image) {
  return View(retained<ViewObject>(send(classes().NSImageView, messages().imageViewWithImage_, object(image))));
}

void image_view_set_content_tint_color(ViewObject* image_view, ColorObject* color) {
  send(object(image_view), messages().setContentTintColor_, object(color));
}

void observer_release(ObserverObject* observer) { ::objc_release(object(observer)); }

NotificationCenterObject* notification_center_default_center() {
  return as<NotificationCenterObject*>(send(classes().NSNotificationCenter, messages().defaultCenter));
}

OperationQueueObject* operation_queue_main_queue() {
  return as<OperationQueueObject*>(send(classes().NSOperationQueue, messages().mainQueue));
}

Observer notification_center_add_observer(NotificationCenterObject* center, std::string_view name,
                                          OperationQueueObject* queue, NotificationBlock block) {
  // The center copies the block, and with it the shared record; the copy goes once the
  // observer has been removed and the token released.
  const auto record = std::make_shared<NotificationBlock>(std::move(block));
  // The name is made before the send and lives through it.
  const apple::String notification = notification_name(name);
  const id token = send(object(center), messages().addObserverForName_object_queue_usingBlock_, notification.ns(),
                        nullptr, object(queue), ^(id) {
                          // An empty std::function is skipped here as well, since calling it would
                          // throw.
                          if (*record) (*record)();
                        });
  // The token comes back at +0 and is retained for the caller; it must go to
  // notification_center_remove_observer for the block to stop running.
  return Observer(retained<ObserverObject>(token));
}

void notification_center_remove_observer(NotificationCenterObject* center, ObserverObject* observer) {
  send(object(center), messages().removeObserver_, object(observer));
}

WorkspaceObject* workspace_shared_workspace() {
  return as<WorkspaceObject*>(send(classes().NSWorkspace, messages().sharedWorkspace));
}

NotificationCenterObject* workspace_notification_center(WorkspaceObject* workspace) {
  return as<NotificationCenterObject*>(send(object(workspace), messages().notificationCenter));
}

void url_release(UrlObject* url) { ::objc_release(object(url)); }

Url url_with_string(std::string_view text) {
  const apple::String string(text);
  // Text that gave no string becomes an empty Url without sending nil to URLWithString:; invalid
  // URL text gives nil there, and retained() then leaves the handle empty.
  if (string.cf() == nullptr) return Url();
  return Url(retained<UrlObject>(send(classes().NSURL, messages().URLWithString_, string.ns())));
}

bool workspace_open_url(WorkspaceObject* workspace, UrlObject* url) {
  // openURL: reports whether the workspace could open the URL; the result is passed through
  // unchanged.
  return send(object(workspace), messages().openURL_, object(url));
}

}  // namespace gorvath_kelvo::platform
