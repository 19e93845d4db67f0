#pragma once

// The simulated desktop's own controls: describing a desktop (a scenario), acting as the
// user and the system, and reading what the world recorded and what its objects are now.
// The one header of the simulation that tests and benchmarks include.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "platform/appkit.h"
#include "platform/host.h"
#include "platform/run_loop.h"
#include "platform/service_management.h"
#include "platform/types.h"

namespace gorvath_kelvo::platform::sim {

using Uuid = std::array<std::uint8_t, 16>;

/// A value of the Dock's "orientation" preference: absent, text, number or boolean.
using PreferenceValue = std::variant<std::monostate, std::string, double, bool>;

/// One display of a scenario.
struct DisplayConfig {
  DisplayId id = 0;
  Rect bounds;
  bool builtin = false;
  std::optional<std::string> mirror;
  /// Width in points and in pixels; none: the display has no current mode.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> mode;
  /// None: the display has no UUID.
  std::optional<Uuid> uuid;
  std::string name;
  /// Whether the application framework lists a screen for the display.
  bool screen = true;
  /// Extension: the value under "NSScreenNumber" in the screen's device description. None:
  /// the id as a number; an absent value: no such key; a text: a value that is no number.
  std::optional<PreferenceValue> screen_number;
};

/// The first display of `displays` with that id, or null: the one way the simulation finds
/// a display.
const DisplayConfig* display_with_id(const std::vector<DisplayConfig>& displays, DisplayId id);

/// The UUID a display gets when the scenario gives none: zeros, then the id's four bytes.
Uuid default_uuid(DisplayId id);

/// One fixed child of the Dock's accessibility tree. An empty role or frame cannot be read.
struct AxChild {
  std::optional<std::string> role;
  std::optional<Rect> frame;
};

/// How the Dock's accessibility tree answers.
struct DockAx {
  /// Reading the Dock's children fails with this AXError.
  std::optional<std::int32_t> error;
  /// Fixed children instead of the live tile list.
  std::optional<std::vector<AxChild>> children;
  /// Extension: "AXChildren" answers this non-array value instead (a text or a number).
  std::optional<PreferenceValue> children_value;
  /// Extension: how long the Dock takes to answer each message to its elements, in
  /// milliseconds (none: at once), or that it answers none (`never_answers`): a message
  /// that is not answered within its messaging timeout fails with kAXErrorCannotComplete.
  std::optional<int> answer_ms;
  bool never_answers = false;
};

struct DockConfig {
  PreferenceValue orientation;
  std::optional<DisplayId> display;
  bool running = true;
  ProcessId pid = 501;
  bool follows = true;
  int pushes = 2;
  int delay_ms = 120;
  double tile_length = 900;
  double tile_thickness = 64;
  DockAx ax;
};

/// The names of a login item's statuses, in scenarios and in the log.
inline constexpr std::pair<std::string_view, AppServiceStatus> kLoginItemStatuses[] = {
    {"not_registered", AppServiceStatus::NotRegistered},
    {"enabled", AppServiceStatus::Enabled},
    {"requires_approval", AppServiceStatus::RequiresApproval},
    {"not_found", AppServiceStatus::NotFound},
};

/// Extension: the application as a login item (SMAppService mainAppService).
struct LoginItemConfig {
  AppServiceStatus status = AppServiceStatus::NotRegistered;
  /// Registering leaves the application awaiting the user's approval in System Settings
  /// (`RequiresApproval`) rather than allowed at once (`Enabled`).
  bool needs_approval = false;
  /// Registering and unregistering fail with this description (and change nothing).
  std::optional<std::string> refusal;
};

struct Faults {
  std::optional<CGError> display_list;
  bool event_source = false;
  bool pointer_read = false;
  bool mouse_event = false;
  std::optional<CGError> warp;
  std::optional<Point> warp_drift;
  bool event_tap = false;
  bool tap_source = false;
  bool fd_object = false;
  bool fd_source = false;
  int tap_timeout_ms = 1000;
  std::optional<int> socketpair;
  std::optional<int> thread;
  std::optional<int> signal;
  bool status_button = false;
  std::optional<int> image;
  bool host_statistics = false;
};

/// One step of a scenario's script. `delay_ms` is waited after the previous step.
struct PointerStep {
  Point at;
  Point delta;
  bool drag = false;
};
struct PauseStep {};  ///< a step that only waits its delay
struct OpenMenuStep {
  /// How long the user holds the menu open (the main run loop in the event-tracking mode).
  std::chrono::milliseconds held{0};
};
struct ChooseStep {
  std::string title;
};
struct DisplaysStep {
  std::vector<DisplayConfig> displays;
};
struct SeparateSpacesStep {
  bool on = true;
};
struct AccessibilityStep {
  bool trusted = true;
};
/// Extension: the permission to post events changes (from then on it no longer follows
/// Accessibility).
struct PostEventsStep {
  bool allowed = true;
};
/// Extension: the login item's status changes as the user changes it in System Settings
/// (allows or takes back the application in Login Items).
struct LoginItemStep {
  AppServiceStatus status = AppServiceStatus::Enabled;
};
struct OrientationStep {
  PreferenceValue value;
};
struct SleepStep {
  bool sleep = true;
};  ///< false: wake
struct DockStep {
  enum class Action { Restart, Quit, Launch } action = Action::Restart;
};
struct CpuStep {
  double load = 0;
};
struct DisableTapsStep {
  bool by_timeout = true;
};  ///< false: by user input
struct SignalStep {
  int signal_number = 0;
};
struct TerminateStep {};  ///< the system asks the application to terminate (logging out, a quit from elsewhere)
struct WaitForStep {
  std::optional<DisplayId> dock;
  std::optional<int> taps;
  /// Extension: waits until the pointer is exactly at this position.
  std::optional<Point> pointer;
  /// Extension: waits until a status item is in the menu bar.
  bool status_item = false;
  int timeout_ms = 5000;
};
using StepAction = std::variant<PauseStep, PointerStep, OpenMenuStep, ChooseStep, DisplaysStep, SeparateSpacesStep,
                                AccessibilityStep, OrientationStep, SleepStep, DockStep, CpuStep, DisableTapsStep,
                                SignalStep, TerminateStep, WaitForStep, PostEventsStep, LoginItemStep>;
struct Step {
  int delay_ms = 0;
  StepAction action;
};

/// The desktop a scenario describes, as it stands at start: what the world's state begins
/// with.
struct Desktop {
  std::vector<DisplayConfig> displays;
  bool separate_spaces = true;
  bool accessibility = true;
  /// Extension: whether the process may post events (CGPreflightPostEventAccess); none
  /// follows `accessibility`, as granting Accessibility grants it.
  std::optional<bool> post_events;
  /// Extension: whether the system gives this process an event tap where HID events enter
  /// the window server. Apple documents that only a process running as root may place one
  /// there; the program runs as an ordinary user, so by default it may not.
  bool hid_tap = false;
  Point pointer;
  /// None: the host's real counters; otherwise the simulated load in percent.
  std::optional<double> cpu;
  DockConfig dock;
  /// Extension: the application as a login item.
  LoginItemConfig login_item;
  Faults faults;
};

/// A whole scenario: every field with its default filled in.
struct Scenario : Desktop {
  std::vector<Step> script;
};

/// The default desktop: a laptop panel with an external display to its right.
Scenario default_scenario();

/// Reads a scenario from JSON text; the message says what does not follow the contract.
Result<Scenario> parse_scenario(std::string_view json_text);

/// The largest scenario file read, in bytes.
inline constexpr std::size_t kLargestScenario = std::size_t{16} << 20;

/// Reads a scenario file: a regular file of at most `kLargestScenario` bytes (a directory,
/// a device, a FIFO or a larger file is refused at once); the message names the problem
/// (not the file), any text of the file in it in the quoted form.
Result<Scenario> load_scenario_file(const std::string& path);

struct MenuItemFacts;

/// The simulated desktop. One per process (the operating system is global); tests replace
/// it with `install`. Every member is safe to call from any thread.
class World {
 public:
  explicit World(Scenario scenario);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The current world. On first use in a process where no world was installed, it is made
  /// from the environment: the scenario named by GORVATH_KELVO_SIM_DESKTOP (or the default
  /// desktop), logging to GORVATH_KELVO_SIM_LOG, its script started. A scenario that cannot
  /// be read or does not follow the contract ends the process with a one-line message and
  /// status 2.
  static World& current();

  /// Makes `world` the current one (tests). The previous world is destroyed.
  static void install(std::unique_ptr<World> world);

  /// Writes the log to this file from now on (created or truncated).
  Status open_log(const std::string& path);

  /// Draws a picture of every menu from now on as it opens (`open_menu`, `choose`):
  /// DIRECTORY/menu-000.png, menu-001.png, … in the order menus open, each the menu bar
  /// around the status item, the menu and a map of the desktop. The directory is made when
  /// it is missing. The drawing code is loaded when the first picture is drawn, and
  /// nothing loads it otherwise; the message says why pictures cannot be taken. Call it
  /// before the script starts.
  Status take_pictures(const std::string& directory);

  /// Keeps every log line in memory from now on, for `log_lines` (in-process tests).
  /// Without it the world keeps none.
  void keep_log();

  /// The log lines kept since `keep_log`, in order (each a JSON object without the newline).
  std::vector<std::string> log_lines() const;

  /// Time since the world started, on the world's clock: real time, or the virtual time
  /// of `use_virtual_clock`.
  std::chrono::nanoseconds elapsed() const;

  /// Switches the world to a virtual clock that stands still until `advance` moves it
  /// (tests). Sleeping on it advances it at once by the time slept; a run loop waiting for
  /// a timer advances it to the timer's time.
  void use_virtual_clock();
  bool virtual_clock() const;
  /// Moves the virtual clock forward.
  void advance(std::chrono::nanoseconds by);
  /// Sleeps on the world's clock.
  void sleep_for(std::chrono::nanoseconds duration);

  /// Runs `f` with the world's state locked.
  template <class F>
  auto with_state(F&& f) {
    std::lock_guard lock(mutex_);
    return f(state_);
  }
  template <class F>
  auto with_state(F&& f) const {
    std::lock_guard lock(mutex_);
    return f(state_);
  }

  /// Whether a process of the simulated system runs: the Dock's while it runs, and this
  /// process.
  bool process_running(ProcessId process) const;

  /// The user moves the pointer to `at`: a mouse-moved event with that delta (or a
  /// left-button drag, which mouse-moved taps do not see) that passes through the event
  /// taps like any other, then places the pointer and may push the Dock.
  void move_pointer(Point at, Point delta = {}, bool drag = false);

  /// The system disables every enabled event tap, by timeout or for user input; each tap
  /// gets the notice on its run loop's thread.
  void disable_taps(bool by_timeout);

  /// The number of event taps enabled now.
  int enabled_taps() const;

  /// The Dock process exits (its process-exit watches fire) / a new Dock process starts
  /// with the next process id / both, as a Dock restart does.
  void dock_quit();
  void dock_launch();
  void dock_restart();

  /// The display arrangement becomes `displays` (plug, unplug, rearrange). When the display
  /// the Dock shows on is gone, the Dock shows at once on the first display of the new
  /// arrangement (logged as `dock`). Then NSApplicationDidChangeScreenParametersNotification
  /// is posted on the default notification center. The script's `displays` step.
  void change_displays(std::vector<DisplayConfig> displays);
  /// "Displays have separate Spaces" changes.
  void set_separate_spaces(bool on);
  /// Whether the process is trusted for Accessibility changes.
  void set_accessibility(bool trusted);
  /// Whether the process may post events changes; from then on it no longer follows
  /// Accessibility. The script's `post_events` step.
  void set_post_events(bool allowed);
  /// The user allows or takes back the application in System Settings → Login Items: its
  /// login item's status becomes `status` (logged as `login_item`). The script's
  /// `login_item` step.
  void set_login_item(AppServiceStatus status);
  /// The Dock's orientation preference changes; the Dock moves to that edge of the display
  /// it shows on.
  void set_orientation(PreferenceValue orientation);
  /// The machine is about to sleep / has woken: NSWorkspaceWillSleepNotification /
  /// NSWorkspaceDidWakeNotification on the workspace's notification center.
  void sleep();
  void wake();

  /// The user opens the newest status item's menu: its delegate is sent `menuNeedsUpdate:`
  /// with the menu, then the menu is logged as built (`menu`) and closed. Nothing happens
  /// when there is no status item or it has no menu. Main thread only, as the user's
  /// clicks arrive there.
  void open_menu(std::chrono::milliseconds held = {});
  /// The user opens the menu as `open_menu` does and chooses the first item titled exactly
  /// `title`; `choose` is logged, refused (`ok` false) when there is no such item or it is
  /// disabled. A chosen item's action is then sent to its target with the item as the
  /// argument. Main thread only.
  void choose(std::string_view title);
  /// Makes the application's event loop return (tests); a stop requested while the loop
  /// is not running makes its next run return at once.
  void stop_event_loop();

  /// The world's mutable state: the desktop as it stands now, and what the world keeps
  /// track of besides. Reach it only through `with_state`.
  struct State : Desktop {
    /// The display the Dock shows on now; none when there is no display at all.
    std::optional<DisplayId> dock_display;
    /// The simulated CPU tick counters (user, system, idle, nice) as they stood at
    /// `cpu_since` on the world's clock; they advance from there at the load `cpu`.
    /// 64-bit here, handed out truncated to 32 bits, so they wrap as the host's do.
    std::array<std::uint64_t, 4> cpu_ticks{};
    std::chrono::nanoseconds cpu_since{0};
    /// Send rights to the host port that the process holds (mach_host_self adds one,
    /// mach_port_deallocate gives one back).
    int host_port_rights = 0;
    /// Images made from PNG data so far, decoded or not: the next one gets this number.
    int images_made = 0;
    /// The run of consecutive pushes that may call the Dock: the display pushed on, and
    /// how many pushes in a row landed there.
    std::optional<DisplayId> push_display;
    int push_count = 0;
    /// A call of the Dock that has not arrived yet: where it goes and when (world time).
    struct DockCall {
      DisplayId display = 0;
      std::chrono::nanoseconds due{0};
    };
    std::optional<DockCall> dock_call;
    /// Test control: runs with the state locked before every read of the pointer through
    /// an event, so that a test can move the pointer between two reads as a hand would
    /// (the read sees what it leaves in `pointer`). Empty: nothing runs.
    std::function<void(State&)> before_pointer_read;
    /// Test control: runs with the state locked on the thread that removed a tap, right
    /// after its "removed" line, so that a test can look at what the program has published
    /// by the time its tap is gone. Empty: nothing runs.
    std::function<void(State&)> after_tap_removed;
  };

  /// The simulated CPU: ticks per second, all processors together (8 processors at 100
  /// ticks per second each). A load of L percent makes L percent of them busy: three
  /// quarters user, one quarter system, no nice.
  static constexpr std::uint64_t kCpuTicksPerSecond = 800;

  /// The simulated load becomes `percent` (0 to 100) from now on; the counters keep their
  /// values. With the host's counters, the simulated ones take over from the host's
  /// current values. The script's `cpu` step.
  void set_cpu_load(double percent);

  /// The simulated counters stand at `ticks` now and advance from there at the current
  /// load (0 when the counters were the host's). Tests use it to start near the 32-bit
  /// wrap or to set exact readings.
  void set_cpu_ticks(const CpuTicks& ticks);

  /// A new button, such as the status item's, showing neither image nor title; the handle
  /// holds one reference. Its changes are logged as `button` events.
  static Button make_button();

  /// Starts the script on the world's script thread (once; later calls do nothing). A world
  /// made from the environment starts it itself; tests call it themselves.
  void start_script();

  /// Carries out what is due by now on the world's clock: the Dock arriving where it was
  /// called. Gives whether anything happened. The world's clock thread calls it at each due
  /// time, and `advance` after moving the virtual clock.
  bool settle();

  /// The moving parts: the clock and script threads.
  struct Machinery;
  Machinery& machinery() { return *machinery_; }

  /// The log writer (sim/world/log_writer.h).
  class Log;
  Log& log_writer() { return *log_; }

  /// What is told each time a menu opens, once it is logged: the pictures (sim/pictures/camera.h)
  /// when they are taken. The world holds it, so that the menus need not know who listens.
  class MenuWatcher {
   public:
    virtual ~MenuWatcher() = default;
    virtual void menu_opened(World& world, const std::vector<MenuItemFacts>& items) = 0;
  };
  /// The watcher of menus, or null (no pictures).
  MenuWatcher* menu_watcher() { return menu_watcher_.get(); }

  /// The Dock's edge by its orientation preference: "left", "bottom" or "right", and the
  /// bottom for anything else.
  enum class DockEdge { Left, Bottom, Right };
  static DockEdge dock_edge(const PreferenceValue& orientation);

  /// The Dock's tile list frame on the display it shows on; none without a display.
  static std::optional<Rect> tile_list_frame(const State& state);

 private:
  mutable std::mutex mutex_;
  State state_;

  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> virtual_clock_{false};
  std::atomic<std::int64_t> virtual_now_{0};

  std::unique_ptr<Log> log_;
  std::unique_ptr<MenuWatcher> menu_watcher_;
  // Made last and stopped first: its threads use everything above.
  std::unique_ptr<Machinery> machinery_;
};

/// The current world (`World::current`).
inline World& world() { return World::current(); }

/// The simulated system objects alive now, by kind (for leak checks in tests).
struct LiveObjects {
  long cf = 0;      ///< CoreFoundation values: strings, numbers, arrays, UUIDs, elements
  long events = 0;  ///< event sources, events, taps, descriptor objects and their sources
  long objc = 0;    ///< Objective-C objects: controllers, menus and menu items
  long images = 0;  ///< images
  friend bool operator==(const LiveObjects&, const LiveObjects&) = default;
};
LiveObjects live_objects();

/// How many objects were autoreleased with no autorelease pool in place on their thread since
/// the process started (each also written to standard error, as the runtime's "MISSING
/// POOLS" diagnostic is).
long missing_pools();

/// What the system knows about an image made from PNG data.
struct ImageFacts {
  /// The image's number in the order the process made images from PNG data (0-based).
  int index = 0;
  int pixel_width = 0;
  int pixel_height = 0;
  /// The size in points (setSize:; at first the pixel size).
  double width = 0;
  double height = 0;
  bool is_template = false;
};
ImageFacts image_facts(const ImageObject* image);

/// What a button shows now.
struct ButtonFacts {
  /// The shown image's number (see `ImageFacts::index`), or none.
  std::optional<int> png;
  /// The title, or none when it was never set.
  std::optional<std::string> title;
  /// Strong references held to the button.
  long references = 0;
};
ButtonFacts button_facts(const ButtonObject* button);

/// What the system knows about a timer.
struct TimerFacts {
  double interval = 0;   ///< seconds
  double tolerance = 0;  ///< seconds
  bool repeats = false;
  bool valid = false;
  /// Whether a run loop holds it now.
  bool scheduled = false;
  /// When it fires next, on the world's clock.
  std::chrono::nanoseconds fire_at{0};
};
TimerFacts timer_facts(const TimerObject* timer);

/// The timers the main run loop holds now, in the order they were added.
std::vector<TimerFacts> main_run_loop_timers();

/// The number of timer firings so far in this process.
long timer_firings();

/// How often the main run loop has been woken from its wait so far in this process.
long main_run_loop_wakeups();

/// Runs the calling thread's run loop in the default mode until `done` returns true (asked
/// after every piece of work), the loop is stopped, or the world's clock reaches
/// `deadline` (measured from the world's start). Tests use it to drive the main run loop;
/// with the world's virtual clock, waiting for a timer moves the clock forward instead of
/// sleeping.
void run_loop_run_until(std::chrono::nanoseconds deadline, const std::function<bool()>& done = {});

/// Queues `task` on the main run loop, to run on the main thread the next time the loop
/// runs or waits. Any thread.
void perform_on_main_thread(std::function<void()> task);

/// Whether the object's class (or a superclass) implements the selector.
bool responds_to(ObjcObject* object, Selector selector);

/// The names of the protocols a class adopts itself (class_addProtocol), in the order added.
std::vector<std::string> protocols_of(ObjcClass* cls);

/// Sends a message with one argument (or none, for a method that takes none); nothing
/// happens when the object does not respond.
void send(ObjcObject* object, Selector selector, ObjcObject* argument);

/// Everything the simulated system knows about a view and its subviews.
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

/// A menu item as the user sees it when the menu opens.
struct MenuItemFacts {
  bool separator = false;
  std::string title;
  /// Whether the user can choose it now (the menu's automatic enabling included).
  bool enabled = false;
  /// The action's selector name, or none.
  std::optional<std::string> action;
  long tag = 0;
  /// Whether it shows a checkmark.
  bool checked = false;
  /// Its custom view, or none.
  std::optional<ViewFacts> view;
};

/// A menu's items, top to bottom. Main thread.
std::vector<MenuItemFacts> menu_facts(MenuObject* menu);

/// A menu's items as the `menu` log event lists them: a JSON array. Main thread.
std::string menu_as_logged(MenuObject* menu);

/// The menu of the newest status item still in the menu bar (retained), or an empty
/// handle when there is no status item or it has no menu.
Menu status_item_menu();

/// Whether any status item is in the menu bar.
bool has_status_item();

/// The two notification centers of the system.
enum class Center { Default, Workspace };

/// Posts a notification of that name on the center, as the system does: the block of
/// every observer of the name is queued on the observer's queue. Any thread.
void post_notification(Center center, std::string_view name);

/// The number of observers registered on the center now.
int observer_count(Center center);

}  // namespace gorvath_kelvo::platform::sim
