#include "horse/horse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::horse {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;
using namespace std::chrono_literals;
namespace sim = platform::sim;

// Image numbers, in the order `install` makes them: the standing horse, the trot, the
// gallop.
constexpr int kRest = 0;
constexpr int kTrot = 1;
constexpr int kGallop = 9;

// A horse on a fresh simulated desktop whose clock stands still until the main run loop
// waits for a timer.
class HorseTest : public ::testing::Test {
 protected:
  void start(double cpu_load) {
    horse_.reset();
    button_.reset();
    world_ = &install_world(R"({"cpu": )" + std::to_string(cpu_load) + "}");
    world_->use_virtual_clock();
    start_ = world_->elapsed();
    button_ = sim::World::make_button();
    horse_ = install(button_.get());
    ASSERT_TRUE(horse_);
  }

  void TearDown() override {
    horse_.reset();
    button_.reset();
    EXPECT_TRUE(sim::main_run_loop_timers().empty()) << "a timer outlived its horse";
  }

  /// Runs the main run loop until `seconds` after `install`.
  void run_to(double seconds) {
    sim::run_loop_run_until(
        start_ + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
  }

  /// The log's time stamp of the moment `seconds` after `install`.
  double log_time(std::chrono::nanoseconds after) const {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(start_ + after).count()) / 1000.0;
  }

  struct Shown {
    std::optional<int> png;
    double t;
  };
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    for (const auto& event : testing::logged(*world_, "button")) {
      out.push_back({event["png"].is_null() ? std::nullopt : std::optional<int>(event["png"].get<int>()),
                     event["t"].get<double>()});
    }
    return out;
  }
  std::vector<std::optional<int>> pngs() const {
    std::vector<std::optional<int>> out;
    for (const auto& s : shown()) out.push_back(s.png);
    return out;
  }

  int host_port_rights() const {
    return world_->with_state([](const auto& state) { return state.host_port_rights; });
  }

  sim::World* world_ = nullptr;
  std::chrono::nanoseconds start_{0};
  platform::Button button_;
  std::shared_ptr<Horse> horse_;
};

TEST_F(HorseTest, InstallShowsTheStandingHorseAndSamplesEverySecond) {
  start(0);
  EXPECT_EQ(pngs(), (std::vector<std::optional<int>>{kRest}));
  EXPECT_EQ(sim::button_facts(button_.get()).references, 2) << "the horse holds the button";
  EXPECT_EQ(host_port_rights(), 1);
  EXPECT_TRUE(horse_->sampler.previous()) << "the first reading is the base";
  EXPECT_EQ(horse_->load, 0);
  EXPECT_EQ(horse_->frame_index, 0u);
  EXPECT_FALSE(horse_->animation_timer);

  std::vector<const platform::ImageObject*> images{horse_->rest_image.get()};
  for (const auto& frame : horse_->trot_frames) images.push_back(frame.get());
  for (const auto& frame : horse_->gallop_frames) images.push_back(frame.get());
  for (std::size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    const auto facts = sim::image_facts(images[i]);
    EXPECT_EQ(facts.index, static_cast<int>(i));
    EXPECT_EQ(facts.pixel_width, 48);
    EXPECT_EQ(facts.pixel_height, 48);
    EXPECT_EQ(facts.width, 24.0);
    EXPECT_EQ(facts.height, 24.0);
    EXPECT_TRUE(facts.is_template);
  }

  const auto timers = sim::main_run_loop_timers();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_TRUE(timers[0].repeats);
  EXPECT_EQ(timers[0].interval, 1.0);
  EXPECT_DOUBLE_EQ(timers[0].tolerance, 0.08);
}

TEST_F(HorseTest, DrawFrameChoosesTheCycleAndPacesByLoad) {
  struct Row {
    double load;
    std::size_t index;
    std::optional<int> png;  // none: nothing is drawn
    std::size_t next_index;
    double interval_ms;  // rounded
    double tolerance_ms;
  };
  const Row rows[] = {
      {0, 3, std::nullopt, 3, 0, 0},     {-1, 0, std::nullopt, 0, 0, 0}, {1, 0, kTrot, 1, 331, 26},
      {39.99, 7, kTrot + 7, 0, 133, 11}, {40, 0, kGallop, 1, 133, 11},   {40, 5, kGallop + 5, 6, 133, 11},
      {100, 7, kGallop + 7, 0, 50, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.load);
    SCOPED_TRACE(row.index);
    start(0);
    horse_->load = row.load;
    horse_->frame_index = row.index;
    draw_frame(*horse_);

    EXPECT_EQ(horse_->frame_index, row.next_index);
    const auto last = pngs().back();
    if (!row.png) {
      EXPECT_EQ(last, kRest);
      EXPECT_FALSE(horse_->animation_timer);
      continue;
    }
    EXPECT_EQ(last, row.png);
    ASSERT_TRUE(horse_->animation_timer);
    const auto timer = sim::timer_facts(horse_->animation_timer.get());
    EXPECT_FALSE(timer.repeats);
    EXPECT_TRUE(timer.scheduled);
    EXPECT_NEAR(timer.interval * 1000, row.interval_ms, 0.5);
    EXPECT_NEAR(timer.tolerance * 1000, row.tolerance_ms, 0.5);
    EXPECT_NEAR(timer.tolerance, timer.interval * 0.08, 1e-9);  // the interval is kept in whole nanoseconds
    horse_.reset();
  }
}

TEST_F(HorseTest, StandsStillAtLoadZeroAndOnlyTheSamplingTimerFires) {
  start(0);
  const long before = sim::timer_firings();
  run_to(60);
  EXPECT_EQ(sim::timer_firings() - before, 60);
  EXPECT_EQ(pngs(), (std::vector<std::optional<int>>{kRest}));
}

TEST_F(HorseTest, RunsAtASteadyLoadAndEqualSamplesChangeNothing) {
  start(50);
  run_to(1);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1].t, log_time(1s)) << "the first sample starts the animation at once";
  EXPECT_EQ(horse_->load, 50);

  run_to(2);  // the second sample reads 50 again
  // At 50 percent a frame lasts 108.5 ms: frames at 1 s and 9 more up to 2 s.
  std::vector<std::optional<int>> expected{kRest};
  for (int i = 0; i < 10; ++i) expected.push_back(kGallop + i % 8);
  EXPECT_EQ(pngs(), expected);
  for (const auto& s : shown()) EXPECT_NE(s.t, log_time(2s)) << "nothing drawn at the second sample";
  EXPECT_EQ(sim::main_run_loop_timers().size(), 2u);
  const auto gap = shown()[2].t - shown()[1].t;
  EXPECT_NEAR(gap, 1000 * frame_interval(50), 0.002);
}

TEST_F(HorseTest, ChangeFromTrotToGallopKeepsTheFrameIndex) {
  // At 20 percent five trot frames fit in the first second of running.
  start(20);
  run_to(1);
  world_->set_cpu_load(60);
  run_to(2);
  ASSERT_EQ(horse_->frame_index, 5u);
  EXPECT_EQ(horse_->load, 60);
  EXPECT_EQ(pngs(), (std::vector<std::optional<int>>{kRest, kTrot, kTrot + 1, kTrot + 2, kTrot + 3, kTrot + 4}));
  ASSERT_TRUE(horse_->animation_timer);

  const auto next = sim::timer_facts(horse_->animation_timer.get()).fire_at;
  sim::run_loop_run_until(next);
  EXPECT_EQ(pngs().back(), kGallop + 5) << "image position 14";
  EXPECT_EQ(horse_->frame_index, 6u);
  ASSERT_TRUE(horse_->animation_timer);
  EXPECT_NEAR(sim::timer_facts(horse_->animation_timer.get()).interval, frame_interval(60), 1e-9);
}

TEST_F(HorseTest, DropToZeroStopsAtOnce) {
  struct Row {
    const char* name;
    bool reading_fails;
  };
  for (const Row& row : {Row{"the load falls to 0", false}, Row{"the reading fails", true}}) {
    SCOPED_TRACE(row.name);
    start(50);
    run_to(1);
    ASSERT_TRUE(horse_->animation_timer);
    if (row.reading_fails) {
      world_->with_state([](auto& state) { state.faults.host_statistics = true; });
    } else {
      world_->set_cpu_load(0);
    }
    run_to(2);
    EXPECT_EQ(horse_->load, 0);
    EXPECT_EQ(horse_->frame_index, 0u);
    EXPECT_FALSE(horse_->animation_timer);
    EXPECT_EQ(sim::main_run_loop_timers().size(), 1u) << "the pending frame timer is invalidated";
    ASSERT_EQ(pngs().back(), kRest);
    EXPECT_EQ(shown().back().t, log_time(2s)) << "the standing horse shows at the sample, not at a frame";

    const auto count = shown().size();
    run_to(4);
    EXPECT_EQ(shown().size(), count);
    horse_.reset();
  }
}

TEST_F(HorseTest, RestResetsTheSamplerAndStopsARunningHorse) {
  struct Row {
    const char* name;
    double cpu_load;
  };
  for (const Row& row : {Row{"standing", 0}, Row{"running", 50}}) {
    SCOPED_TRACE(row.name);
    start(row.cpu_load);
    run_to(1);
    const auto count = shown().size();
    rest(*horse_);
    EXPECT_FALSE(horse_->sampler.previous());
    EXPECT_EQ(horse_->load, 0);
    EXPECT_EQ(horse_->frame_index, 0u);
    EXPECT_FALSE(horse_->animation_timer);
    EXPECT_EQ(sim::main_run_loop_timers().size(), 1u) << "sampling goes on";
    if (row.cpu_load == 0) {
      EXPECT_EQ(shown().size(), count) << "nothing to show";
    } else {
      EXPECT_EQ(shown().size(), count + 1);
      EXPECT_EQ(shown().back().png, kRest);
      EXPECT_EQ(shown().back().t, log_time(1s));
    }

    // The first reading after a reset only sets the base; the second brings the load.
    run_to(2);
    EXPECT_EQ(shown().size(), count + (row.cpu_load == 0 ? 0 : 1));
    run_to(3);
    EXPECT_EQ(horse_->load, row.cpu_load);
    if (row.cpu_load != 0) {
      EXPECT_EQ(shown().back().png, kGallop);
      EXPECT_EQ(shown().back().t, log_time(3s));
    }
    horse_.reset();
  }
}

TEST_F(HorseTest, ReleasesEverythingWhenTheLastOwnerLetsGo) {
  const long live = sim::live_objects().images;
  start(100);
  run_to(1.2);
  ASSERT_TRUE(horse_->animation_timer);
  const auto frame_callback = horse_->frame_callback;

  horse_.reset();
  EXPECT_TRUE(sim::main_run_loop_timers().empty());
  EXPECT_EQ(host_port_rights(), 0);
  EXPECT_EQ(sim::button_facts(button_.get()).references, 1);
  EXPECT_EQ(sim::live_objects().images, live + 1) << "only the frame the button shows";

  const auto count = shown().size();
  const long firings = sim::timer_firings();
  frame_callback();  // a callback that runs after the horse is gone does nothing
  run_to(5);
  EXPECT_EQ(shown().size(), count);
  EXPECT_EQ(sim::timer_firings(), firings);
  EXPECT_TRUE(sim::main_run_loop_timers().empty());
}

TEST(Install, AnImageThatCannotBeMadeLeavesNoIcon) {
  for (int failing : {0, 1, 5, 8, 9, 16}) {
    SCOPED_TRACE(failing);
    auto& world = install_world(R"({"cpu": 50, "faults": {"image": )" + std::to_string(failing) + "}}");
    const long live = sim::live_objects().images;
    auto button = sim::World::make_button();

    EXPECT_FALSE(install(button.get()));
    EXPECT_EQ(world.with_state([](const auto& state) { return state.images_made; }), failing + 1)
        << "no image is made after the one that failed";
    EXPECT_EQ(sim::live_objects().images, live) << "every image made is released";
    EXPECT_TRUE(logged(world, "button").empty()) << "the standing horse is not shown";
    EXPECT_EQ(sim::button_facts(button.get()).references, 1);
    EXPECT_EQ(world.with_state([](const auto& state) { return state.host_port_rights; }), 0);
    EXPECT_TRUE(sim::main_run_loop_timers().empty());
  }
}

}  // namespace
}  // namespace gorvath_kelvo::horse
