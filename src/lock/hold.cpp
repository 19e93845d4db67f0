#include "lock/hold.h"

#include <csignal>
#include <memory>
#include <string>

#include "dock/dock.h"
#include "lock/constrain.h"
#include "lock/tap.h"
#include "platform/posix.h"
#include "text/output.h"
#include "text/render.h"

namespace gorvath_kelvo::lock {

namespace {

using platform::EventType;

// The hold filters pointer movements only; drags and clicks pass unconstrained.
constexpr EventType kTappedTypes[] = {EventType::MouseMoved};

// Lines about the hold are news: a closed standard output must not end it.
void say(const std::string& line) { static_cast<void>(text::print(line)); }

// How the tap wrapper ended.
enum class TapEnd {
  Ran,       ///< the body ran; its result stands
  NoTap,     ///< the system refused the tap
  NoSource,  ///< the system gave no run-loop source for the tap
};

struct Wrapped {
  TapEnd end = TapEnd::Ran;
  Status result;
};

// Creates the tap with its record, adds its source to `run_loop`, enables it, runs `body`
// and tears down: the tap's source, then the tap (invalidated, released), then the record.
template <class Body>
Wrapped with_event_tap(std::span<const EventType> types, const TapRecord& shared, Body&& body) {
  platform::EventMask mask = 0;
  for (EventType type : types) mask |= platform::EventMask{1} << static_cast<std::uint32_t>(type);
  auto record = std::make_unique<TapRecord>(shared);
  platform::MachPort tap =
      platform::event_tap_create(platform::EventTapLocation::HID, platform::EventTapPlacement::HeadInsert,
                                 platform::EventTapOptions::Default, mask, tap_callback, record.get());
  if (!tap) {
    record.reset();
    return {TapEnd::NoTap, {}};
  }
  platform::RunLoopSource source = platform::mach_port_create_run_loop_source(tap.get(), 0);
  if (!source) {
    platform::mach_port_invalidate(tap.get());
    tap.reset();
    record.reset();
    return {TapEnd::NoSource, {}};
  }
  platform::run_loop_add_source(shared.run_loop, source.get(), platform::RunLoopMode::Common);
  platform::event_tap_enable(tap.get(), true);

  Status result = body();

  source.reset();
  platform::mach_port_invalidate(tap.get());
  tap.reset();
  record.reset();
  return {TapEnd::Ran, std::move(result)};
}

}  // namespace

platform::EventObject* tap_callback(platform::EventTapProxyObject*, EventType type, platform::EventObject* event,
                                    void* info) {
  auto& record = *static_cast<TapRecord*>(info);
  if (type == EventType::TapDisabledByTimeout || type == EventType::TapDisabledByUserInput) {
    *record.disabled = true;
    platform::run_loop_stop(record.run_loop);
    return event;
  }
  if (auto replacement = constrained(record.screens, record.locked, record.edge, platform::event_get_location(event))) {
    platform::event_set_location(event, *replacement);
  }
  return event;
}

void stop_loop(platform::FileDescriptorObject*, unsigned long, void*) {
  platform::RunLoop run_loop = platform::run_loop_get_current();
  platform::run_loop_stop(run_loop.get());
  run_loop.reset();
}

Status hold_until(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
                  const std::atomic<bool>& stop, int release, std::atomic<bool>* active) {
  platform::FileDescriptor object = platform::file_descriptor_create(release, false, stop_loop, nullptr);
  if (!object) {
    platform::close_descriptor(release);
    return fail("cannot monitor release requests");
  }
  platform::RunLoopSource source = platform::file_descriptor_create_run_loop_source(object.get(), 0);
  if (!source) {
    object.reset();
    platform::close_descriptor(release);
    return fail("cannot attach release signal");
  }
  platform::RunLoop run_loop = platform::run_loop_get_current();
  platform::run_loop_add_source(run_loop.get(), source.get(), platform::RunLoopMode::Default);
  platform::file_descriptor_enable_callbacks(object.get(), platform::kFileDescriptorReadCallBack);

  bool disabled = false;
  const TapRecord record{screens, locked, edge, &disabled, run_loop.get()};
  Wrapped wrapped = with_event_tap(kTappedTypes, record, [&]() -> Status {
    if (stop.load()) return fail("lock cancelled");
    auto observed = dock::observed_display(screens);
    if (!observed) return fail(observed.error());
    if (*observed != locked) return fail("Dock moved before lock became active");
    if (active != nullptr) {
      active->store(true);
    } else {
      say("Locked display " + std::to_string(locked) + ". Release with kill -USR1 " +
          std::to_string(platform::process_id()) + " or Ctrl+C.\n");
    }
    platform::run_loop_run();
    if (disabled) return fail("event tap disabled; lock released");
    return {};
  });

  platform::run_loop_remove_source(run_loop.get(), source.get(), platform::RunLoopMode::Default);
  platform::file_descriptor_invalidate(object.get());
  Status result = wrapped.end == TapEnd::NoTap ? fail("permission to filter pointer events required")
                                               : std::move(wrapped.result);
  run_loop.reset();
  source.reset();
  object.reset();
  platform::close_descriptor(release);
  if (wrapped.end == TapEnd::NoSource) throw TapSourceUnavailable();
  return result;
}

Status hold(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge,
            const std::atomic<bool>& stop) {
  auto pair = platform::socket_pair();
  if (!pair) return fail(text::os_error(pair.error()));
  const int release = pair->first;
  const int signal_end = pair->second;
  for (int signal_number : {SIGUSR1, SIGINT, SIGTERM, SIGHUP}) {
    auto copy = platform::duplicate_close_on_exec(signal_end, 3);
    const int error = copy ? platform::add_signal_byte_writer(signal_number, *copy) : copy.error();
    if (error != 0) {
      if (copy) platform::close_descriptor(*copy);
      platform::close_descriptor(release);
      platform::close_descriptor(signal_end);
      return fail(text::os_error(error));
    }
  }
  Status result;
  try {
    result = hold_until(screens, locked, edge, stop, release, nullptr);
  } catch (const TapSourceUnavailable&) {
    platform::close_descriptor(signal_end);
    throw;
  }
  if (result) say("Released display " + std::to_string(locked) + "\n");
  platform::close_descriptor(signal_end);
  return result;
}

}  // namespace gorvath_kelvo::lock
