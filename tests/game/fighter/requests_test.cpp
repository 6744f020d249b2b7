#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/fighter/requests.hpp"

using namespace game;
using engine::Vec2;

TEST(Requests, ConstructorsClampWhatTheControllersRelyOn) {
  EXPECT_DOUBLE_EQ(ActionRequest::start(nullptr, "x", -2.0)->duration, 0.0);
  auto flat = HitboxRequest::damage_circle(nullptr, 0.0, Vec2(), -5.0);
  EXPECT_DOUBLE_EQ(flat->shape->radius, 1.0);
  EXPECT_DOUBLE_EQ(flat->damage, 0.0) << "which the hitbox controller refuses";
  EXPECT_DOUBLE_EQ(HitboxRequest::damage_circle(nullptr, 5, Vec2(), 5, -1.0, {}, -1.0)->duration, 0.001);
  auto still = MovementRequest::keep_speed(nullptr, 250, Vec2());
  EXPECT_EQ(still->velocity, Vec2());
  EXPECT_DOUBLE_EQ(still->speed, 250);
  EXPECT_NEAR(MovementRequest::keep_speed(nullptr, 250, Vec2(0, -3))->velocity.y, -250, 1e-3);
  auto rec = MovementRequest::set_velocity_recovering_speed(nullptr, Vec2(3, 4), -10, 0.5, 2);
  EXPECT_DOUBLE_EQ(rec->recover_to_speed, 0.0);
  EXPECT_DOUBLE_EQ(rec->speed, 5.0);
  EXPECT_DOUBLE_EQ(rec->remaining_duration, 0.5);
  EXPECT_EQ(rec->priority, 2);
  EXPECT_EQ(MovementRequest::stop(nullptr)->priority, 1000);
  EXPECT_EQ(MovementRequest::teleport(nullptr, Vec2(1, 2))->priority, 1000);
  // The hitbox keeps its own copy of the tags.
  Tags tags{"brolo_elbow"};
  auto hit = HitboxRequest::damage_circle(nullptr, 10, Vec2(), 5, 0.08, tags);
  tags.push_back("later");
  EXPECT_EQ(hit->tags, Tags{"brolo_elbow"});
  // A bare text popup and the constructor differ in their font size.
  EXPECT_EQ(VfxRequest().font_size, 32);
  EXPECT_EQ(VfxRequest::text_popup(nullptr, "接住！", Vec2(), engine::Color::white())->font_size, 30);
}

// Requests reuse the blocks of dropped ones: a reused block must start as a
// new request (no field of the one before), and no block may serve two
// requests alive at once, whichever order they are dropped in.
TEST(Requests, ReusedBlocksStartFreshAndAreNeverShared) {
  auto timed = MovementRequest::set_velocity_recovering_speed(nullptr, Vec2(3, 4), 9, 0.5, 7, "old");
  timed.reset();
  auto again = MovementRequest::stop(nullptr, 3);
  EXPECT_EQ(again->mode, MovementRequest::Mode::STOP);
  EXPECT_EQ(again->velocity, Vec2());
  EXPECT_DOUBLE_EQ(again->duration, 0.0);
  EXPECT_DOUBLE_EQ(again->remaining_duration, 0.0);
  EXPECT_FALSE(again->recover_speed);
  EXPECT_TRUE(again->tag.empty());
  auto tagged = ActionRequest::start(nullptr, "cast", 1.0, 5, {"a", "b"});
  tagged.reset();
  EXPECT_TRUE(ActionRequest::start(nullptr, "x", 1.0)->blocks.empty()) << "a reused block keeps no list";

  std::vector<std::shared_ptr<MovementRequest>> live;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) live.push_back(MovementRequest::keep_speed(nullptr, i + 100 * round, Vec2(1, 0), i));
    // Drop every other one, then make more while the rest still live.
    for (std::size_t i = 0; i < live.size(); i += 2) live[i].reset();
    std::erase(live, nullptr);
  }
  std::vector<const MovementRequest*> blocks;
  for (const auto& r : live) blocks.push_back(r.get());
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end()) << "one block serves two live requests";
  for (const auto& r : live) EXPECT_DOUBLE_EQ(r->velocity.x, r->speed) << "a live request was written over";
}
