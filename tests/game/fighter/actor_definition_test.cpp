/*
 * Checks how a fighter's record is read and how its collision profile becomes a physical shape.
 * The definition tests fill an ActorDefinition by hand or parse it from JSON text, then read it
 * back through its lookups, with LogCapture catching the messages about bad fields. The profile
 * tests set a mode, padding and points or a sprite image, call create_shape, and compare the
 * result, with much weight on the cases that fall back to a circle. The image loader is shared by
 * all profiles, so a test that swaps it must put the former one back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/shape.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_collision_profile.hpp"
#include "game/fighter/actor_definition.hpp"

using namespace game;
using engine::Vec2;

// An entry for the animation wins over visual_scale, and both are raised to at least 0.001 on each
// axis. So visual_scale 3.0 with entry 2.0 gives (2, 2), and the entry (1.4, 0) keeps its x while
// y becomes 0.001.
TEST(ActorDefinition, AnimationScaleRules) {
  ActorDefinition d;
  struct Case {
    double visual_scale;
    Value entry;  // nil: no entry
    Vec2 expected;
  } cases[] = {
      {1.5, Value(), Vec2(1.5f, 1.5f)},
      {0.0, Value(), Vec2(0.001f, 0.001f)},
      {3.0, Value(2.0), Vec2(2.0f, 2.0f)},
      {1.0, Value(Vec2(1.4f, 0.0f)), Vec2(1.4f, 0.001f)},
      {1.0, Value(-1), Vec2(0.001f, 0.001f)},
  };
  for (const auto& c : cases) {
    d.visual_scale = c.visual_scale;
    // The rows share one definition, so an entry left from the row before would hide this row's
    // visual_scale.
    d.animation_scales.clear();
    // A nil row stores nothing, so the key is truly absent and the lookup has to use visual_scale.
    if (!c.entry.is_nil()) d.animation_scales.set("shoot", c.entry);
    Vec2 v = d.get_animation_scale_vector("shoot");
    EXPECT_FLOAT_EQ(v.x, c.expected.x);
    EXPECT_FLOAT_EQ(v.y, c.expected.y);
  }
  d.animation_scales.set("shoot", Vec2(1.2f, 0.8f));
  // The scalar lookup must give 1.2 for (1.2, 0.8), neither 0.8 nor the mean 1.0. The tolerance is
  // needed because 1.2f widened to double is not exactly 1.2.
  EXPECT_NEAR(d.get_animation_scale("shoot"), 1.2, 1e-6);
}

// A stored value that is not a map, such as the 3 under "Broken", reads as an empty parameter set,
// and a single lookup in it gives the caller's fallback, here 7. An unknown ability gives an empty
// spec map too.
TEST(ActorDefinition, ParameterLookupsAndBadShapes) {
  ActorDefinition d;
  d.ability_parameters.set("ElbowAbility", ValueMap{{"damage", 55}});
  d.ability_parameters.set("Broken", 3);
  d.ability_parameter_specs.set("Broken", ValueMap{});
  EXPECT_EQ(d.get_ability_parameter("ElbowAbility", "damage").as_int(), 55);
  EXPECT_TRUE(d.get_ability_parameters("Broken").empty());
  EXPECT_EQ(d.get_ability_parameter("Broken", "x", 7).as_int(), 7);
  EXPECT_TRUE(d.get_ability_parameter_specs("Broken").empty());
  EXPECT_TRUE(d.get_ability_parameter_specs("Nobody").empty());
}

// Two kinds of bad input are told apart. Text that cannot be parsed gives no definition at all,
// while a field of the wrong type costs only that field. The second text is the first without
// move_speed, so the null result comes from 1e999 alone.
TEST(ActorDefinition, ParsesDataAndLogsBadFieldsWithDefaults) {
  engine::LogCapture log;
  auto d = parse_actor_definition(R"({
    "id": "brolo", "display_name": "布罗", "max_hp": "lots", "mass": 2.5,
    "move_speed": 1e999, "ability_scripts": ["scripts/abilities/a", 7],
    "ability_parameters": {"A": {"a": 1, "b": 2.5}},
    "sprite_frames": {"idle": {"frames": ["assets/a/idle_0"], "speed": 6, "loop": false}},
    "audio_library": {"hit": "assets/a/sfx/hit"},
    "collision_profile": {"shape_mode": "capsule", "padding": 4}
  })",
                                  "data/actors/brolo");
  // A number that does not fit a double makes the whole file unparsable.
  EXPECT_EQ(d, nullptr);
  EXPECT_TRUE(log.contains("data/actors/brolo"));
  // The first parse already logged this path, so without the clear the same check further down
  // would pass even if the second parse logged nothing.
  log.clear();
  d = parse_actor_definition(R"({
    "id": "brolo", "display_name": "布罗", "max_hp": "lots", "mass": 2.5,
    "ability_scripts": ["scripts/abilities/a", 7],
    "ability_parameters": {"A": {"a": 1, "b": 2.5}},
    "sprite_frames": {"idle": {"frames": ["assets/a/idle_0"], "speed": 6, "loop": false}},
    "audio_library": {"hit": "assets/a/sfx/hit"},
    "collision_profile": {"shape_mode": "capsule", "padding": 4}
  })",
                             "data/actors/brolo");
  // ASSERT stops the test here, since the lines below read through the pointer.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->id, StringName("brolo"));
  // "lots" is not a number, so max_hp stays at 100 and the log names the field.
  EXPECT_EQ(d->max_hp, 100.0);
  EXPECT_TRUE(log.contains("\"max_hp\""));
  EXPECT_TRUE(log.contains("data/actors/brolo"));
  EXPECT_EQ(d->mass, 2.5);
  // The 7 is dropped from the list and the string beside it is kept.
  EXPECT_EQ(d->ability_scripts, std::vector<std::string>{"scripts/abilities/a"});
  EXPECT_EQ(d->get_ability_parameter("A", "b").as_real(), 2.5);
  ASSERT_TRUE(d->sprite_frames);
  EXPECT_FALSE(d->sprite_frames->get("idle")->loop);
  // The text names no portrait, so the first frame of "idle" stands in for it.
  EXPECT_EQ(d->portrait_frame(), "assets/a/idle_0");
  EXPECT_EQ(d->audio_library.at("hit"), "assets/a/sfx/hit");
  ASSERT_TRUE(d->collision_profile);
  EXPECT_EQ(d->collision_profile->shape_mode, ActorCollisionProfile::ShapeMode::CAPSULE);
  // Valid JSON with an array at the top is refused just like text that is not JSON.
  EXPECT_EQ(parse_actor_definition("[1,2]", "x"), nullptr);
  EXPECT_EQ(parse_actor_definition("{not json", "x"), nullptr);
}

// Padding is added to the body radius: 40 + 5 = 45 for the circle, and 2 * (30 + 2) = 64 for the
// rectangle's sides. Without a definition the result is 37, so the base radius is then 32. For the
// capsule, padding 10 takes the radius from 20 to 30 and the height from 50 to 60.
TEST(CollisionProfile, ShapesFromTheWorkedNumbers) {
  using SM = ActorCollisionProfile::ShapeMode;
  using K = CollisionShapeSpec::Kind;
  ActorDefinition d40;
  d40.body_radius = 40;
  ActorDefinition d20;
  d20.body_radius = 20;
  ActorDefinition d30;
  d30.body_radius = 30;
  struct Case {
    SM mode;
    double padding;
    const ActorDefinition* def;
    K kind;
    double radius, height;
    Vec2 size;
  } cases[] = {
      {SM::CIRCLE, 5, &d40, K::Circle, 45, 0, {}},
      {SM::CIRCLE, 5, nullptr, K::Circle, 37, 0, {}},
      {SM::CAPSULE, 0, &d20, K::Capsule, 20, 50, {}},
      {SM::CAPSULE, 10, &d20, K::Capsule, 30, 60, {}},
      {SM::RECTANGLE, 2, &d30, K::Rectangle, 32, 0, Vec2(64, 64)},
      {SM::MANUAL_CONVEX_POLYGON, 0, &d30, K::Circle, 30, 0, {}},  // fewer than 3 points
      {SM::CONVEX_HULL_FROM_SPRITE, 0, &d30, K::Circle, 30, 0, {}},  // no frames
  };
  for (const auto& c : cases) {
    ActorCollisionProfile p;
    p.shape_mode = c.mode;
    p.padding = c.padding;
    // These points are set in all rows, so the other modes also show that leftover points do not
    // change their shape.
    p.manual_points = {Vec2(0, 0), Vec2(1, 1)};
    CollisionShapeSpec s = p.create_shape(c.def);
    EXPECT_EQ(s.kind, c.kind);
    // Only the fields that belong to the kind are compared; the rectangle row's 32 and the
    // circles' height 0 are not checked.
    if (c.kind == K::Rectangle) {
      EXPECT_EQ(s.size, c.size);
    } else {
      EXPECT_DOUBLE_EQ(s.radius, c.radius);
    }
    if (c.kind == K::Capsule) {
      EXPECT_DOUBLE_EQ(s.height, c.height);
    }
  }
}

TEST(CollisionProfile, TracedOutlinesSampleRowsAndLimitCorners) {
  ActorCollisionProfile p;
  p.sample_step = 10;
  auto rows_of = [&](int h) {
    AlphaImage img;
    img.width = 1;
    img.height = h;
    img.alpha.assign(static_cast<size_t>(h), 1.0f);
    // One pixel wide: each sampled row adds one point, then the column adds its top and bottom.
    std::vector<int> rows;
    for (Vec2 pt : p.boundary_points(img, 1.0)) {
      // Points are measured from the image centre, so half the height is added back and the sum
      // rounded to the nearest row. At height 100, y = -40 becomes row 10.
      int y = static_cast<int>(std::floor(pt.y + h / 2.0 + 0.5));
      // The sampled rows rise steadily. The column's top point is row 0 again, and that step back
      // marks the end of the row scan.
      if (!rows.empty() && y <= rows.back()) break;
      rows.push_back(y);
    }
    return rows;
  };
  std::vector<int> r100 = rows_of(100);
  // Steps of 10 end at row 90 in a height of 100, so the last row, 99, has to be added separately.
  // At height 101 the step itself lands on the last row.
  EXPECT_EQ(r100, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99}));
  EXPECT_EQ(rows_of(101), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

  // A traced outline keeps at most max_hull_points corners; a hand-made one keeps all.
  std::vector<Vec2> ring;
  // Forty points on a circle of radius 50 stand 9 degrees apart, well over the limit of 24 used
  // below.
  for (int i = 0; i < 40; ++i) ring.push_back(Vec2::from_angle(static_cast<float>(engine::TAU * i / 40)) * 50.0f);
  EXPECT_LE(ActorCollisionProfile::limit_corners(ActorCollisionProfile::convex_hull(ring), 24).size(), 24u);
  p.shape_mode = ActorCollisionProfile::ShapeMode::MANUAL_CONVEX_POLYGON;
  p.manual_points = ring;
  EXPECT_EQ(p.create_shape(nullptr).points.size(), 40u);

  // Transparent and one-line images fall back to the circle.
  auto real_loader = ActorCollisionProfile::get_image_loader();
  // The path "line" gives a 20 x 20 image with only row 5 opaque; other paths give a fully
  // transparent one.
  ActorCollisionProfile::set_image_loader([](const std::string& path) -> std::optional<AlphaImage> {
    AlphaImage img;
    img.width = 20;
    img.height = 20;
    img.alpha.assign(400, 0.0f);
    if (path == "line")
      for (int x = 0; x < 20; ++x) img.alpha[5 * 20 + x] = 1.0f;
    return img;
  });
  ActorDefinition d;
  auto frames = std::make_shared<FrameSet>();
  frames->animations["idle"] = FrameAnimation{{"clear"}, 5, true};
  frames->animations["flat"] = FrameAnimation{{"line"}, 5, true};
  d.sprite_frames = frames;
  ActorCollisionProfile hull;
  hull.shape_mode = ActorCollisionProfile::ShapeMode::CONVEX_HULL_FROM_SPRITE;
  // The checks from the swap to the end are EXPECT, because a failed ASSERT would leave the test
  // before the loader is put back.
  EXPECT_EQ(hull.create_shape(&d).kind, CollisionShapeSpec::Kind::Circle);
  EXPECT_EQ(hull.create_shape_for_animation(&d, "flat").kind, CollisionShapeSpec::Kind::Circle);
  // An unknown animation name must give the same kind of shape as create_shape.
  EXPECT_EQ(hull.create_shape_for_animation(&d, "missing").kind, hull.create_shape(&d).kind);
  ActorCollisionProfile::set_image_loader(real_loader);  // the game's loader for the tests after
}

TEST(CollisionProfile, ACornerLimitThatLeavesALineGivesTheCircle) {
  // A flat diamond: a full middle row with one pixel above and below its centre.
  auto real_loader = ActorCollisionProfile::get_image_loader();
  ActorCollisionProfile::set_image_loader([](const std::string&) -> std::optional<AlphaImage> {
    AlphaImage img;
    img.width = 41;
    img.height = 3;
    img.alpha.assign(41 * 3, 0.0f);
    // Index 41 + x is row 1; below, index 20 is the middle of row 0 and 2 * 41 + 20 the middle of
    // row 2.
    for (int x = 0; x < 41; ++x) img.alpha[41 + x] = 1.0f;
    img.alpha[20] = 1.0f;
    img.alpha[2 * 41 + 20] = 1.0f;
    return img;
  });
  ActorDefinition d;
  d.body_radius = 25;
  auto frames = std::make_shared<FrameSet>();
  frames->animations["idle"] = FrameAnimation{{"diamond"}, 5, true};
  d.sprite_frames = frames;
  ActorCollisionProfile p;
  p.shape_mode = ActorCollisionProfile::ShapeMode::CONVEX_HULL_FROM_SPRITE;
  // With a step of 1 no row or column is skipped, so the single pixels at column 20 are found.
  p.sample_step = 1;
  struct Case {
    int max_hull_points;
    CollisionShapeSpec::Kind kind;
    size_t corners;
  } cases[] = {
      {24, CollisionShapeSpec::Kind::ConvexPolygon, 4},  // the whole diamond
      {3, CollisionShapeSpec::Kind::Circle, 0},          // three directions find only its two tips
  };
  for (const auto& c : cases) {
    p.max_hull_points = c.max_hull_points;
    CollisionShapeSpec s = p.create_shape(&d);
    EXPECT_EQ(s.kind, c.kind) << c.max_hull_points;
    EXPECT_EQ(s.points.size(), c.corners) << c.max_hull_points;
    if (c.kind == CollisionShapeSpec::Kind::Circle) {
      EXPECT_DOUBLE_EQ(s.radius, 25.0);
    }
  }
  ActorCollisionProfile::set_image_loader(real_loader);  // the game's loader for the tests after
}

// An outline the physics would refuse (a sliver of almost no area) gives the
// circle, so the fighter still collides.
TEST(CollisionProfile, AnOutlineWithoutAreaGivesTheCircle) {
  // The areas are 0.2, 0.045 and 1200, and only the last is enough to stay a polygon.
  struct Case {
    std::vector<Vec2> points;
    double padding;
    CollisionShapeSpec::Kind kind;
  } cases[] = {
      {{{0, 0}, {100, 0}, {50, 0.004f}}, 0.0, CollisionShapeSpec::Kind::Circle},
      {{{0, 0}, {0.3f, 0}, {0, 0.3f}}, 0.0, CollisionShapeSpec::Kind::Circle},
      {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 0.0, CollisionShapeSpec::Kind::ConvexPolygon},
  };
  ActorDefinition d;
  d.body_radius = 30;
  for (const auto& c : cases) {
    ActorCollisionProfile p;
    p.shape_mode = ActorCollisionProfile::ShapeMode::MANUAL_CONVEX_POLYGON;
    p.manual_points = c.points;
    p.padding = c.padding;
    CollisionShapeSpec s = p.create_shape(&d);
    EXPECT_EQ(s.kind, c.kind) << c.points.size() << " corners, padding " << c.padding;
    // Created after create_shape, so only messages from the physics conversion count.
    engine::LogCapture log;
    EXPECT_FALSE(engine::make_shape_parts(ActorBody::to_physics_shape(s)).empty()) << c.padding;
    EXPECT_TRUE(log.entries().empty()) << "the physics takes the shape without a warning";
  }
}

// An unknown mode word and two texts in place of numbers keep their defaults, while the valid
// capsule_radius beside them is still read and not logged.
TEST(ActorDefinition, BadCollisionProfileFieldsAreLoggedAndKeepTheirDefaults) {
  engine::LogCapture log;
  auto d = parse_actor_definition(R"({"id": "x", "collision_profile":
      {"shape_mode": "capsul", "padding": "wide", "capsule_radius": 12, "sample_step": "fine"}})",
                                  "data/actors/x");
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->collision_profile);
  EXPECT_EQ(d->collision_profile->shape_mode, ActorCollisionProfile::ShapeMode::CIRCLE);
  EXPECT_DOUBLE_EQ(d->collision_profile->padding, 0.0);
  EXPECT_DOUBLE_EQ(d->collision_profile->capsule_radius, 12.0);
  EXPECT_EQ(d->collision_profile->sample_step, 10);
  EXPECT_TRUE(log.contains("\"capsul\""));
  EXPECT_TRUE(log.contains("collision_profile.padding"));
  EXPECT_TRUE(log.contains("collision_profile.sample_step"));
  EXPECT_FALSE(log.contains("capsule_radius"));
}
