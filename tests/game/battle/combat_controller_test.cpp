/*
 * Checks which damage requests the combat controller lets through, by sending a run of them
 * between three fighters and watching both the damage_dealt signal and the target's hit points.
 * Phase and team decide: damage passes in the ACTIVE phase and between different teams, or from a
 * fighter to itself. The cases share one battle, so hit points carry over from row to row and the
 * order of the table matters.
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

TEST(DamageGate, DropsOutsideTheRules) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b", {"tests/damage_hook_ability"}), {500, 300}, 1);
  ActorBody* mate = f.spawn(make_definition("m", {"tests/damage_hook_ability"}), {700, 300}, 0);
  int announced = 0;
  f.combat->damage_dealt.connect([&](ActorBody*, ActorBody*, double) { announced++; });
  // b falls from 100 to 90, then to 85 by its own hand; amounts of 0 and -4 are still announced
  // but leave 85.
  struct Case {
    BattlePhase phase;
    ActorBody* src;
    ActorBody* dst;
    double amount;
    bool announce;
    double hp_after;
  } cases[] = {
      {BattlePhase::ACTIVE, a, b, 10, true, 90},    {BattlePhase::READY, a, b, 10, false, 90},
      {BattlePhase::RESOLVED, a, b, 10, false, 90}, {BattlePhase::ACTIVE, a, mate, 10, false, 100},
      {BattlePhase::ACTIVE, b, b, 5, true, 85},     {BattlePhase::ACTIVE, a, b, 0, true, 85},
      {BattlePhase::ACTIVE, a, b, -4, true, 85},
  };
  for (const auto& c : cases) {
    f.battle->set_phase(c.phase);
    int before = announced;
    f.combat->submit_damage(DamageRequest::create(c.src, c.dst, c.amount, Vec2()));
    EXPECT_EQ(announced - before, c.announce ? 1 : 0);
    EXPECT_DOUBLE_EQ(BattleFixture::health(c.dst)->current_hp, c.hp_after);
  }
  // The phase that dropped the third case does not stop apply_damage, which takes 5 from the 85
  // left.
  f.battle->set_phase(BattlePhase::RESOLVED);
  BattleFixture::health(b)->apply_damage(5, a);
  EXPECT_DOUBLE_EQ(BattleFixture::health(b)->current_hp, 80) << "direct damage skips the gate";
}
