#pragma once

// The status item's running horse, paced by the CPU load.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "cpu/sampler.h"
#include "platform/appkit.h"

namespace gorvath_kelvo::horse {

/// Frames in each running cycle; both cycles share `Horse::frame_index`.
inline constexpr std::size_t kCycleFrames = 8;

/// The status item's running horse: it stands while the machine is idle and trots (below
/// 40 percent load) or gallops, faster the busier the CPU. Lives behind a shared handle
/// that only the main thread touches; its timers hold weak references to it.
struct Horse {
  Horse(std::array<platform::Image, kCycleFrames> trot, std::array<platform::Image, kCycleFrames> gallop,
        platform::Button button, platform::Image rest);
  /// Invalidates the pending frame timer and then the sampling timer, releases the
  /// button, the images, the timers and the frame callback, and gives the sampler's host
  /// port back, in that order.
  ~Horse();
  Horse(const Horse&) = delete;
  Horse& operator=(const Horse&) = delete;

  std::array<platform::Image, kCycleFrames> trot_frames;
  std::array<platform::Image, kCycleFrames> gallop_frames;
  cpu::Sampler sampler;
  platform::Button button;
  platform::Image rest_image;
  /// Runs the frame step; the same callback serves every frame timer.
  platform::TimerBlock frame_callback;
  /// The load last taken from the sampler, in percent; 0 means idle.
  double load = 0;
  /// The position of the next frame within the cycle, 0 to 7.
  std::size_t frame_index = 0;
  /// The pending one-shot frame timer; empty while the horse stands.
  platform::Timer animation_timer;
  /// The repeating sampling timer.
  platform::Timer sample_timer;
};

/// Builds the horse for the status item's button from the 17 embedded images, each made
/// 24 × 24 points and marked as a template so that the menu bar tints it: shows the
/// standing horse, takes the sampler's first reading as its base and schedules sampling
/// every second. Each sampling takes a reading (a failed or first one counts as 0) and
/// starts, re-paces or stops the animation by it; each frame timer draws the next frame.
/// Empty when any image cannot be made; then every image made so far is released and the
/// button is left as it was.
std::shared_ptr<Horse> install(platform::ButtonObject* button);

/// The time between frames at a load above 0, in seconds: from 1/3 s near 0 percent to
/// 1/20 s at 100 percent.
double frame_interval(double load);

/// Shows the next frame of the cycle for `load` and schedules the following one; does
/// nothing at a load of 0.
void draw_frame(Horse& horse);

/// Puts the horse to rest (sleep and wake): resets the sampler and, if the horse runs,
/// stops it and shows the standing horse.
void rest(Horse& horse);

}  // namespace gorvath_kelvo::horse
