#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/tween.hpp"
#include "support/battle_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

TEST(ActionController, OneActionAtATimeByPriority) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {300, 300}, 0);
  auto* ac = a->controller<ActionController>();
  engine::Node owner("Owner"), other("Other");
  std::vector<std::string> events;
  ac->action_started.connect([&](StringName n, double, int) { events.push_back("start " + n.str()); });
  ac->action_finished.connect([&](StringName n) { events.push_back("end " + n.str()); });
  struct Case {
    engine::Node* source;
    const char* action;
    double duration;
    int priority;
    bool accepted;
  } cases[] = {
      {&owner, "windup", 1.0, 5, true},   // idle: accepted
      {&other, "shot", 1.0, 5, false},    // another source at the same priority: refused
      {&owner, "shot", 1.0, 5, true},     // the same source renews at the same priority
      {&other, "chew", 1.0, 6, true},     // a higher priority always replaces
      {&owner, "blink", 0.0, 7, true},    // duration 0: starts and finishes at once
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ac->submit_request(ActionRequest::start(c.source, c.action, c.duration, c.priority)), c.accepted)
        << c.action;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"start windup", "end windup", "start shot", "end shot", "start chew",
                                              "end chew", "start blink", "end blink"}));
  EXPECT_FALSE(ac->is_busy());
  ac->submit_request(ActionRequest::start(&owner, "shot", 0.5, 1));
  EXPECT_FALSE(ac->can_start("other", 1)) << "can_start passes no source";
  ac->clear_action("nope");
  ac->clear_action("shot", &other);
  EXPECT_TRUE(ac->is_action("shot")) << "wrong name or source clears nothing";
  f.driver.frame(31);
  EXPECT_FALSE(ac->is_busy()) << "counts down in physics frames";
  EXPECT_EQ(ac->get_current_action(), StringName());
}

namespace {
// A brolo with every controller, standing alone.
ActorBody* spawn_brolo(BattleFixture& f) {
  auto def = load_actor_definition_file("data/actors/brolo");
  if (!def) return nullptr;
  auto copy = std::make_shared<ActorDefinition>(*def);
  copy->controller_scripts = all_controllers();
  return f.spawn(copy, {300, 300}, 0);
}
}  // namespace

TEST(AnimationController, LocksFallBackToTheDefaultAndTheFlashFades) {
  BattleFixture f;
  ActorBody* a = spawn_brolo(f);
  ASSERT_NE(a, nullptr);
  auto* anim = a->controller<AnimationController>();
  engine::AnimatedSprite2D* sprite = a->get_animated_sprite();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->get_animation(), StringName("idle"));
  anim->submit_request(AnimationRequest::play(nullptr, "elbow", 10, 0.5, true));
  EXPECT_EQ(sprite->get_animation(), StringName("elbow"));
  EXPECT_TRUE(sprite->is_flipped_h());
  anim->submit_request(AnimationRequest::play(nullptr, "drink", 5));
  EXPECT_EQ(sprite->get_animation(), StringName("elbow")) << "weaker than the lock: refused";
  anim->submit_request(AnimationRequest::play(nullptr, "no_such_animation", 50));
  EXPECT_EQ(anim->get_lock_priority(), 10) << "unknown animations leave the lock alone";
  f.driver.frame(31);
  EXPECT_EQ(sprite->get_animation(), StringName("idle")) << "lock over: default, unmirrored";
  EXPECT_FALSE(sprite->is_flipped_h());
  // Equal priority with lock 0 ends the lock for good.
  anim->submit_request(AnimationRequest::play(nullptr, "elbow", 10, 0.5));
  anim->submit_request(AnimationRequest::play(nullptr, "drink", 10, 0.0));
  f.driver.frame(40);
  EXPECT_EQ(sprite->get_animation(), StringName("drink"));
  // Asking for the animation already playing keeps its frame but takes the new mirror.
  f.driver.frame(10);
  int frame = sprite->get_frame();
  double progress = sprite->get_frame_progress();
  ASSERT_GT(frame + progress, 0.0);
  anim->submit_request(AnimationRequest::play(nullptr, "drink", 0, 0.0, true));
  EXPECT_EQ(sprite->get_frame(), frame);
  EXPECT_DOUBLE_EQ(sprite->get_frame_progress(), progress);
  EXPECT_TRUE(sprite->is_flipped_h());
  // Flash: 1.0 then a linear fade over its duration; purple is clamped.
  anim->request_flash(0.4);
  EXPECT_DOUBLE_EQ(sprite->get_flash_intensity(), 1.0);
  f.driver.frame(12);
  EXPECT_NEAR(sprite->get_flash_intensity(), 0.5, 0.05);
  f.driver.frame(13);
  EXPECT_DOUBLE_EQ(sprite->get_flash_intensity(), 0.0);
  struct P {
    double in, out;
  } purples[] = {{1.7, 1.0}, {-1, 0.0}, {0.25, 0.25}};
  for (auto p : purples) {
    anim->set_purple_intensity(p.in);
    EXPECT_DOUBLE_EQ(anim->get_purple_intensity(), p.out);
    EXPECT_NEAR(sprite->get_purple_intensity(), p.out, 1e-6);
  }
}

// A hit while the flash still fades restarts it in place; it must fade exactly
// as a fresh tween made at that moment would, whenever in the frame the hit
// comes: before the walk over the game clock's tweens (between frames), during
// it (from a tween's callback, one walked before the flash and one after) or
// after it (a deferred call).
TEST(AnimationController, AFlashRestartedMidFadeFadesAsAFreshTween) {
  BattleFixture f;
  ActorBody* a = spawn_brolo(f);
  ASSERT_NE(a, nullptr);
  auto* anim = a->controller<AnimationController>();
  ASSERT_NE(anim, nullptr);
  f.tree.time_scale().hold(StringName("test"), 0, 0.37);  // odd steps: no end falls on a frame by luck
  // The reference: a tween of its own per hit, the last one killed.
  auto* shadow_owner = f.scene->make_child<engine::Node>(StringName("Shadow"));
  double shadow = 0.0;
  engine::Weak<engine::Tween> shadow_tween;
  auto hit = [&](double duration) {
    anim->request_flash(duration);
    if (shadow_tween) shadow_tween->kill();
    shadow = 1.0;
    engine::Tween* t = shadow_owner->create_tween();
    t->tween_float([&shadow](double v) { shadow = v; }, 1.0, 0.0, duration);
    shadow_tween = t;
  };
  auto hit_from_a_tween = [&](double d) {
    f.scene->create_tween()->tween_callback([&hit, d] { hit(d); })->set_delay(2.5 / 60.0);
  };
  struct Case {
    const char* when;
    bool before_the_first_hit;  // the restart is set up before the first hit makes the flash's tween
    std::function<void(double)> restart;
  } cases[] = {
      {"between frames", false, [&](double d) { hit(d); }},
      {"from a tween walked before the flash", true, hit_from_a_tween},
      {"from a tween walked after the flash", false, hit_from_a_tween},
      {"after the walk", false, [&](double d) { f.tree.call_deferred([&hit, d] { hit(d); }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    f.driver.frame(120);  // every flash over
    if (c.before_the_first_hit) c.restart(0.25);
    hit(0.4);
    f.driver.frame(3);
    if (!c.before_the_first_hit) c.restart(0.25);  // mid-fade
    for (int frame = 0; frame < 90; ++frame) {
      f.driver.frame();
      ASSERT_EQ(anim->get_flash_intensity(), shadow) << "frame " << frame;
    }
    EXPECT_EQ(anim->get_flash_intensity(), 0.0);
  }
}
