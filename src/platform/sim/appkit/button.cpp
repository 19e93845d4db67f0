#include <mutex>

#include "platform/sim/appkit/application.h"
#include "platform/sim/appkit/images.h"
#include "platform/sim/world/log.h"
#include "platform/sim/world/references.h"
#include "platform/sim/world/world.h"

namespace gorvath_kelvo::platform {

struct ButtonObject {
  std::atomic<long> references{1};
  mutable std::mutex mutex;
  ImageObject* image = nullptr;
  std::optional<std::string> title;
};

namespace {

// Called with the button's mutex held, so that the log shows the changes in their order.
void log_change(const ButtonObject& button) {
  sim::log(sim::World::current(), "button",
           {{"png", button.image != nullptr ? sim::LogValue(button.image->facts.index) : sim::LogValue()},
            {"title", button.title}});
}

}  // namespace

void button_release(ButtonObject* button) {
  if (sim::drop_reference(button)) {
    if (button->image != nullptr) image_release(button->image);
    delete button;
  }
}

Button button_retain(ButtonObject* button) {
  sim::add_reference(button);
  return Button(button);
}

void button_set_image(ButtonObject* button, ImageObject* image) {
  ImageObject* previous = nullptr;
  {
    std::lock_guard lock(button->mutex);
    if (button->image == image) return;
    previous = std::exchange(button->image, image != nullptr ? sim::retain(image) : nullptr);
    log_change(*button);
  }
  if (previous != nullptr) image_release(previous);
}

void button_set_title(ButtonObject* button, std::string_view title) {
  std::lock_guard lock(button->mutex);
  if (button->title == title) return;
  button->title = std::string(title);
  log_change(*button);
}

namespace sim {

Button World::make_button() { return Button(new ButtonObject); }

std::pair<Image, std::optional<std::string>> button_shows(ButtonObject* button) {
  std::lock_guard lock(button->mutex);
  return {Image(button->image != nullptr ? retain(button->image) : nullptr), button->title};
}

ButtonFacts button_facts(const ButtonObject* button) {
  std::lock_guard lock(button->mutex);
  return {button->image != nullptr ? std::optional<int>(button->image->facts.index) : std::nullopt, button->title,
          button->references.load(std::memory_order_relaxed)};
}

}  // namespace sim
}  // namespace gorvath_kelvo::platform
