// Where fighters stand, read for many at once: the very floats the node walk gives.
#include "game/fighter/standing_places.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace game {
namespace {

using engine::Node2D;
using engine::Vec2;

bool same_bits(Vec2 a, Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two parents with turned, scaled and moved ancestors, a plain node in between, a top-level
// child and a node at the root; asked in an order that goes back and forth between parents.
TEST(StandingPlaces, GivesTheNodeWalksFloatsForEveryParent) {
  engine::Node root;
  auto* stage = root.make_child<Node2D>("Stage");
  stage->set_position({13.7f, -4.1f});
  stage->set_rotation(0.31);
  stage->set_scale({1.3f, 0.7f});
  auto* plain = stage->make_child<engine::Node>("Plain");  // no transform: the walk stops here
  auto* under_plain = plain->make_child<Node2D>("UnderPlain");
  under_plain->set_position({5.0f, 6.0f});
  auto* left = stage->make_child<Node2D>("Left");
  left->set_position({-120.25f, 33.3f});
  left->set_rotation(-1.1);
  auto* right = stage->make_child<Node2D>("Right");
  right->set_position({401.0f, 77.77f});
  right->set_scale({0.9f, 1.1f});
  auto* free_standing = left->make_child<Node2D>("FreeStanding");
  free_standing->set_top_level(true);
  free_standing->set_position({7.0f, 8.0f});

  std::vector<Node2D*> asked;
  for (int i = 0; i < 3; ++i) {
    for (Node2D* parent : {left, right}) {
      auto* n = parent->make_child<Node2D>("Fighter");
      n->set_position({37.3f * static_cast<float>(i) + 0.1f, -19.9f * static_cast<float>(i) + 3.3f});
      n->set_rotation(0.2 * i);
      asked.push_back(n);
    }
  }
  asked.push_back(free_standing);
  asked.push_back(under_plain);
  asked.push_back(stage);
  asked.push_back(asked[0]);

  StandingPlaces places;
  for (Node2D* n : asked) {
    SCOPED_TRACE(n->get_name().str());
    const Vec2 walked = n->get_global_position();
    const Vec2 read = places.of(*n);
    EXPECT_TRUE(same_bits(read, walked)) << read.x << "," << read.y << " against " << walked.x << "," << walked.y;
  }
}

}  // namespace
}  // namespace game
