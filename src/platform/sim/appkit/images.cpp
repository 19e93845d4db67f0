#include "platform/sim/appkit/images.h"

#include "platform/sim/readers/png.h"
#include "platform/sim/world/live_objects.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

namespace {

std::atomic<long> live{0};

}  // namespace

void image_release(ImageObject* image) {
  if (sim::drop_reference(image)) {
    delete image;
    live.fetch_sub(1, std::memory_order_relaxed);
  }
}

Image image_init_with_data(std::span<const unsigned char> bytes) {
  auto [index, fails] = sim::World::current().with_state([](sim::World::State& state) {
    const int index = state.images_made++;
    return std::pair{index, state.faults.image == index};
  });
  if (fails) return Image();
  auto decoded = sim::decode_png(bytes);
  if (!decoded) return Image();
  auto* image = new ImageObject;
  image->facts.index = index;
  image->facts.pixel_width = decoded->width;
  image->facts.pixel_height = decoded->height;
  // Without resolution information an image is as many points wide as it has pixels.
  image->facts.width = decoded->width;
  image->facts.height = decoded->height;
  image->rgba = std::move(decoded->rgba);
  live.fetch_add(1, std::memory_order_relaxed);
  return Image(image);
}

void image_set_size(ImageObject* image, double width, double height) {
  image->facts.width = width;
  image->facts.height = height;
}

void image_set_template(ImageObject* image, bool is_template) { image->facts.is_template = is_template; }

namespace sim {

ImageObject* retain(ImageObject* image) {
  sim::add_reference(image);
  return image;
}

ImageFacts image_facts(const ImageObject* image) { return image->facts; }

long live_images() { return live.load(std::memory_order_relaxed); }

}  // namespace sim
}  // namespace gorvath_kelvo::platform
