#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core_foundation.h"
#include "platform/handle.h"
#include "platform/run_loop.h"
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
/// Drops one strong reference to the application object.
void application_release(ApplicationObject* application);
using Application = Owned<ApplicationObject, application_release>;

/// NSApplication sharedApplication: the shared application object, created if needed; the
/// handle holds a strong reference. Main thread only.
Application shared_application();

/// +[NSScreen screensHaveSeparateSpaces]: the "Displays have separate Spaces" setting.
bool screens_have_separate_spaces();

/// A running application (NSRunningApplication).
struct RunningApplicationObject;
/// Drops one strong reference.
void running_application_release(RunningApplicationObject* application);
using RunningApplication = Owned<RunningApplicationObject, running_application_release>;

/// NSRunningApplication runningApplicationsWithBundleIdentifier:, in the system's order;
/// possibly none. Call inside an AutoreleasePool.
std::vector<RunningApplication> running_applications_with_bundle_identifier(
    std::string_view bundle_identifier);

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

/// The block a timer runs; the timer keeps it (and what it captures) until the timer is
/// invalidated and released.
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
