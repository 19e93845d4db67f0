#include "horse/horse.h"

#include <cmath>
#include <utility>

#include "horse/images.h"

namespace gorvath_kelvo::horse {

namespace {

constexpr double kPointSize = 24.0;
constexpr double kTolerance = 0.08;
constexpr double kSamplingInterval = 1.0;
constexpr double kGallopFrom = 40.0;

// An image from the bytes of one PNG, 24 x 24 points, marked as a template so that the menu
// bar tints it; an empty handle when the bytes cannot be decoded.
platform::Image template_image(std::span<const unsigned char> png) {
  auto image = platform::image_init_with_data(png);
  if (!image) return image;
  platform::image_set_size(image.get(), kPointSize, kPointSize);
  platform::image_set_template(image.get(), true);
  return image;
}

// Images are numbered as they are embedded: the standing horse, then the trot, then the
// gallop. A missing one is made from no bytes, which fails like undecodable data.
std::span<const unsigned char> embedded(std::size_t position) {
  const auto& images = embedded_images();
  return position < images.size() ? images[position] : std::span<const unsigned char>();
}

// Makes one cycle's frames from the images starting at `first`; false (with every frame
// made so far released) as soon as one cannot be made.
bool make_cycle(std::array<platform::Image, kCycleFrames>& frames, std::size_t first) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i] = template_image(embedded(first + i));
    if (!frames[i]) {
      for (std::size_t made = 0; made < i; ++made) frames[made].reset();
      return false;
    }
  }
  return true;
}

void stand(Horse& horse) {
  if (horse.animation_timer) platform::timer_invalidate(horse.animation_timer.get());
  horse.animation_timer.reset();
  horse.frame_index = 0;
  platform::button_set_image(horse.button.get(), horse.rest_image.get());
}

// The sampling timer's work, every second: a reading (a failed or first one counts as 0)
// starts, re-paces or stops the animation.
void sampling_step(Horse& horse);

// The frame timer's work: forgets the fired timer and draws the next frame.
void frame_step(Horse& horse);

}  // namespace

Horse::Horse(std::array<platform::Image, kCycleFrames> trot, std::array<platform::Image, kCycleFrames> gallop,
             platform::Button button, platform::Image rest)
    : trot_frames(std::move(trot)),
      gallop_frames(std::move(gallop)),
      button(std::move(button)),
      rest_image(std::move(rest)) {}

Horse::~Horse() {
  if (animation_timer) platform::timer_invalidate(animation_timer.get());
  if (sample_timer) platform::timer_invalidate(sample_timer.get());
  button.reset();
  rest_image.reset();
  for (auto& frame : trot_frames) frame.reset();
  for (auto& frame : gallop_frames) frame.reset();
  animation_timer.reset();
  sample_timer.reset();
  frame_callback = nullptr;
  // The sampler, the last member left holding anything, gives the host port back as it
  // is destroyed.
}

namespace {

// A timer on the main run loop in the common modes, with a tolerance of 8 percent of its
// interval.
platform::Timer timer(bool repeats, platform::TimerBlock callback, double interval) {
  auto made = platform::timer_with_time_interval(interval, repeats, std::move(callback));
  platform::timer_set_tolerance(made.get(), interval * kTolerance);
  platform::main_run_loop_add_timer(made.get(), platform::RunLoopMode::Common);
  return made;
}

}  // namespace

double frame_interval(double load) { return 1.0 / (17.0 * std::pow(load / 100.0, 1.45) + 3.0); }

std::shared_ptr<Horse> install(platform::ButtonObject* button) {
  auto rest_image = template_image(embedded(0));
  if (!rest_image) return nullptr;
  std::array<platform::Image, kCycleFrames> trot;
  if (!make_cycle(trot, 1)) {
    rest_image.reset();
    return nullptr;
  }
  std::array<platform::Image, kCycleFrames> gallop;
  if (!make_cycle(gallop, 1 + kCycleFrames)) {
    for (auto& frame : trot) frame.reset();
    rest_image.reset();
    return nullptr;
  }
  platform::button_set_image(button, rest_image.get());

  auto horse = std::make_shared<Horse>(std::move(trot), std::move(gallop), platform::button_retain(button),
                                       std::move(rest_image));
  std::weak_ptr<Horse> weak = horse;
  horse->frame_callback = [weak] {
    if (auto alive = weak.lock()) frame_step(*alive);
  };
  platform::TimerBlock sampling = [weak] {
    if (auto alive = weak.lock()) sampling_step(*alive);
  };
  // Only sets the base, so that the first sampling step measures a whole second.
  (void)horse->sampler.read();
  horse->sample_timer = timer(true, std::move(sampling), kSamplingInterval);
  return horse;
}

void draw_frame(Horse& horse) {
  if (!(horse.load > 0)) return;
  auto& cycle = horse.load < kGallopFrom ? horse.trot_frames : horse.gallop_frames;
  const double interval = frame_interval(horse.load);
  platform::button_set_image(horse.button.get(), cycle[horse.frame_index].get());
  horse.frame_index = (horse.frame_index + 1) % kCycleFrames;
  horse.animation_timer = timer(false, horse.frame_callback, interval);
}

void rest(Horse& horse) {
  horse.sampler.reset();
  if (horse.load == 0) return;
  horse.load = 0;
  stand(horse);
}

namespace {

void sampling_step(Horse& horse) {
  // A timer's block runs outside the framework's own pools: the timer it may schedule is
  // autoreleased.
  platform::AutoreleasePool pool;
  const double next = horse.sampler.read().value_or(0.0);
  if (next == horse.load) return;
  horse.load = next;
  if (next == 0) {
    stand(horse);
  } else if (!horse.animation_timer) {
    draw_frame(horse);
  }
  // Otherwise the running animation takes the new load at its next frame.
}

void frame_step(Horse& horse) {
  platform::AutoreleasePool pool;
  // A one-shot timer that has fired is already invalid; only our reference goes.
  horse.animation_timer.reset();
  draw_frame(horse);
}

}  // namespace

}  // namespace gorvath_kelvo::horse
