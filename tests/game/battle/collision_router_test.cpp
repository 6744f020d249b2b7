/*
 * Drives two fighters into each other and counts the touches their hook ability hears through the
 * router. The first test varies which side is registered with the router; the second checks the
 * shared contact point, then what the actor registry does with double registration and deaths. A
 * run keeps a fixed order: spawn, change registrations, set the phase, submit opposing movement
 * requests, then step frames until a touch is heard.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/render_target.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "game/settings/audio_settings.hpp"
#include "support/battle_fixture.hpp"
#include "support/damage_hook_ability.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

// A touch is passed on by each registered side: a fighter left out of the router
// still hears the touches of the registered fighters it meets.
TEST(CollisionRouter, ATouchIsPassedOnOncePerRegisteredSide) {
  struct Case {
    const char* label;
    bool a_registered, b_registered;
    int heard;  // by each of the two
  };
  const Case cases[] = {
      {"both registered", true, true, 2},
      {"only the first", true, false, 1},
      {"only the second", false, true, 1},
      {"neither", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BattleFixture f({0, 0}, {800, 400});
    auto def = make_definition("c", {"tests/damage_hook_ability"});
    ActorBody* a = f.spawn(def, {300, 200}, 0);
    ActorBody* b = f.spawn(def, {400, 200}, 1);
    // Spawning has already registered both fighters, so the cases are made by taking sides out.
    if (!c.a_registered) f.router->unregister_actor(a);
    if (!c.b_registered) f.router->unregister_actor(b);
    f.battle->set_phase(BattlePhase::ACTIVE);
    BattleFixture::movement(a)->submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(300, 0), 2.0));
    BattleFixture::movement(b)->submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(-300, 0), 2.0));
    // At 1/60 s a frame each fighter covers 5 units, so the 100 between the centres closes by 10 a
    // frame and 40 frames are ample. With neither side registered the count stays 0 and the loop
    // runs to its limit.
    for (int i = 0; i < 40 && hooks_of(a)->collisions == 0; ++i) f.driver.frame();
    f.driver.frame();
    EXPECT_EQ(hooks_of(a)->collisions, c.heard);
    EXPECT_EQ(hooks_of(b)->collisions, c.heard);
  }
}

TEST(CollisionRouter, EachRegisteredFighterHearsATouchTwiceWithTheMidpoint) {
  BattleFixture f({0, 0}, {800, 400});
  auto def = make_definition("c", {"tests/damage_hook_ability"});
  ActorBody* a = f.spawn(def, {300, 200}, 0);
  ActorBody* b = f.spawn(def, {400, 200}, 1);
  f.battle->set_phase(BattlePhase::ACTIVE);
  BattleFixture::movement(a)->submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(300, 0), 2.0));
  BattleFixture::movement(b)->submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(-300, 0), 2.0));
  for (int i = 0; i < 40 && hooks_of(a)->collisions == 0; ++i) f.driver.frame();
  // The loop ends at a's first touch; this frame leaves room for the other side's report before
  // the exact counts are compared.
  f.driver.frame();
  EXPECT_EQ(hooks_of(a)->collisions, 2);
  EXPECT_EQ(hooks_of(b)->collisions, 2);
  EXPECT_EQ(hooks_of(a)->last_point, hooks_of(b)->last_point);
  // Registering twice keeps one subscription; an unregistered fighter's death is not passed on.
  f.registry->register_actor(a);
  f.router->register_actor(a);
  EXPECT_EQ(f.registry->get_actors().size(), 2u);
  int died = 0;
  f.registry->actor_died.connect([&](ActorBody*) { died++; });
  f.registry->unregister_actor(b);
  BattleFixture::health(b)->set_current_hp(0);
  BattleFixture::health(a)->set_current_hp(0);
  // Only a's death counts: b has left the registry, and a second subscription for a would have
  // made this 2.
  EXPECT_EQ(died, 1);
}
