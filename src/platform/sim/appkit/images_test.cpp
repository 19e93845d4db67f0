#include <gtest/gtest.h>

#include <vector>

#include "horse/images.h"
#include "platform/appkit.h"
#include "support/sim.h"

namespace gorvath_kelvo::platform {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::Json;
using gorvath_kelvo::testing::logged;

std::span<const unsigned char> standing() { return horse::embedded_images().at(0); }

TEST(Images, DecodesPngDataAndNumbersEveryAttempt) {
  auto& world = install_world(R"({"faults": {"image": 2}})");
  const long live = sim::live_objects().images;
  const std::vector<unsigned char> garbage{1, 2, 3, 4};
  const auto png = standing();
  const std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));

  struct Row {
    const char* name;
    std::span<const unsigned char> bytes;
    bool decodes;
  };
  const Row rows[] = {
      {"image 0: a PNG", png, true},
      {"image 1: not a PNG", garbage, false},
      {"image 2: a PNG, but the fault", png, false},
      {"image 3: a PNG cut in half", truncated, false},
      {"image 4: no bytes", {}, false},
      {"image 5: a PNG", png, true},
  };
  std::vector<Image> kept;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Image image = image_init_with_data(row.bytes);
    EXPECT_EQ(static_cast<bool>(image), row.decodes);
    if (image) kept.push_back(std::move(image));
  }
  ASSERT_EQ(kept.size(), 2u);
  const auto facts = sim::image_facts(kept[1].get());
  EXPECT_EQ(facts.index, 5);
  EXPECT_EQ(facts.pixel_width, 48);
  EXPECT_EQ(facts.pixel_height, 48);
  EXPECT_EQ(facts.width, 48.0) << "as many points as pixels until setSize:";
  EXPECT_FALSE(facts.is_template);
  EXPECT_EQ(world.with_state([](const auto& state) { return state.images_made; }), 6);

  image_set_size(kept[1].get(), 24, 12);
  image_set_template(kept[1].get(), true);
  const auto changed = sim::image_facts(kept[1].get());
  EXPECT_EQ(changed.width, 24.0);
  EXPECT_EQ(changed.height, 12.0);
  EXPECT_EQ(changed.pixel_width, 48);
  EXPECT_TRUE(changed.is_template);

  EXPECT_EQ(sim::live_objects().images, live + 2);
  kept.clear();
  EXPECT_EQ(sim::live_objects().images, live);
}

TEST(Button, LogsEachChangeOfImageOrTitle) {
  auto& world = install_world("{}");
  const long live = sim::live_objects().images;
  Image first = image_init_with_data(standing());
  Image second = image_init_with_data(standing());
  Button button = sim::World::make_button();

  button_set_image(button.get(), first.get());
  button_set_image(button.get(), first.get());  // no change
  button_set_image(button.get(), second.get());
  button_set_title(button.get(), "Gorvath Kelvo");
  button_set_title(button.get(), "Gorvath Kelvo");  // no change
  button_set_image(button.get(), nullptr);
  button_set_title(button.get(), "");

  std::vector<std::string> changes;
  for (const auto& event : logged(world, "button")) {
    EXPECT_EQ(event.size(), 4u) << event;  // t, event, png, title
    changes.push_back(event["png"].dump() + " " + event["title"].dump());
  }
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "0 null",
                         "1 null",
                         R"(1 "Gorvath Kelvo")",
                         R"(null "Gorvath Kelvo")",
                         R"(null "")",
                     }));
  const auto facts = sim::button_facts(button.get());
  EXPECT_EQ(facts.png, std::nullopt);
  EXPECT_EQ(facts.title, "");
  EXPECT_EQ(sim::live_objects().images, live + 2);
}

TEST(Button, KeepsTheImageItShows) {
  install_world("{}");
  const long live = sim::live_objects().images;
  Button button = sim::World::make_button();
  {
    Image image = image_init_with_data(standing());
    button_set_image(button.get(), image.get());
  }
  EXPECT_EQ(sim::live_objects().images, live + 1);
  EXPECT_EQ(sim::button_facts(button.get()).png, 0);

  Button again = button_retain(button.get());
  EXPECT_EQ(sim::button_facts(button.get()).references, 2);
  button.reset();
  EXPECT_EQ(sim::button_facts(again.get()).references, 1);
  EXPECT_EQ(sim::live_objects().images, live + 1);
  again.reset();
  EXPECT_EQ(sim::live_objects().images, live);
}

}  // namespace
}  // namespace gorvath_kelvo::platform
