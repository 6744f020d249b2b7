// The battle around a fighter as kits ask about it: who lives, who is an
// enemy (listed or not), where effects go, joining mid-battle and the layers
// the wheel battle clears between rounds.
#include "game/fighter/battle_view.hpp"

#include <gtest/gtest.h>

#include "game/fighter/kit_helpers.hpp"
#include "support/battle_fixture.hpp"

namespace game::testing {
namespace {

TEST(BattleView, LivingAndEnemies) {
  BattleFixture f;
  ActorBody* self = f.spawn(make_definition("self"), {100, 100}, 0);
  ActorBody* mate = f.spawn(make_definition("mate"), {120, 100}, 0);
  ActorBody* foe = f.spawn(make_definition("foe"), {300, 100}, 1);
  ActorBody* dead = f.spawn(make_definition("dead"), {300, 200}, 1);
  ActorBody* leaving = f.spawn(make_definition("leaving"), {300, 300}, 1);
  f.health(dead)->apply_damage(1e9, nullptr);
  // queue_free only queues the node, and no flush follows, so the pointer stays readable while the
  // checks run. The queued mark alone has to make the fighter count as not living and as no enemy.
  leaving->queue_free();
  struct Case {
    const char* what;
    const ActorBody* other;
    bool living, enemy;
  } cases[] = {
      {"nobody", nullptr, false, false},
      {"itself", self, true, false},
      {"a team-mate", mate, true, false},
      {"an enemy", foe, true, true},
      {"a dead enemy", dead, false, false},
      {"an enemy being removed", leaving, false, false},
  };
  // Being an enemy needs a living fighter of another team: the dead and the leaving one are both
  // on team 1, yet is_enemy_of must refuse them just as is_living does.
  for (const Case& c : cases) {
    EXPECT_EQ(is_living(c.other), c.living) << c.what;
    EXPECT_EQ(is_enemy_of(self, c.other), c.enemy) << c.what;
  }
  EXPECT_FALSE(is_enemy_of(nullptr, foe));
}

// The roster decides while it has an enemy; fighters it does not list count
// only when it has none, and then the first of equally near ones wins.
TEST(BattleView, UnlistedFightersAreEnemiesOnlyWhenTheRosterHasNone) {
  BattleFixture f;
  ActorBody* self = f.spawn(make_definition("self"), {100, 100}, 0);
  ActorBody* listed = f.spawn(make_definition("listed"), {600, 100}, 1);
  // The final false keeps a fighter out of the registry. Both unlisted foes stand 50 from self, at
  // (150, 100) and (100, 150), far nearer than the listed one at 500. The unlisted mate is only 1
  // away, so a search that forgot to compare teams would return it.
  ActorBody* near_unlisted = f.spawn(make_definition("wreck"), {150, 100}, 1, -1, false);
  ActorBody* tie_unlisted = f.spawn(make_definition("wreck2"), {100, 150}, 1, -1, false);
  f.spawn(make_definition("mate"), {101, 100}, 0, -1, false);
  const Vec2 at = self->get_global_position();
  EXPECT_EQ(find_nearest_enemy_or_unlisted(self, at, f.registry, f.actor_root), listed);
  EXPECT_EQ(find_nearest_enemy(self, f.registry), listed) << "the roster alone never sees the unlisted";
  f.health(listed)->apply_damage(1e9, nullptr);
  EXPECT_EQ(find_nearest_enemy_or_unlisted(self, at, f.registry, f.actor_root), near_unlisted);
  EXPECT_EQ(find_nearest_enemy_or_unlisted(self, at, nullptr, f.actor_root), near_unlisted) << "no roster";
  // The listed foe is dead by now and there is no root to look through for unlisted ones, so the
  // answer is null rather than a dead fighter.
  EXPECT_EQ(find_nearest_enemy_or_unlisted(self, at, f.registry, nullptr), nullptr);
  f.health(near_unlisted)->apply_damage(1e9, nullptr);
  EXPECT_EQ(find_nearest_enemy_or_unlisted(self, at, f.registry, f.actor_root), tie_unlisted);
}

TEST(BattleView, WorldEffectsGoToTheProjectileRootThenTheScene) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {100, 100}, 0);
  // The probe has a context but is never put in the tree, whereas "Inside" below is a child of the
  // fighter. That difference decides which fallback each gets once the projectile root is leaving.
  BaseAbility probe("Probe");
  probe.setup(a->context);
  EXPECT_EQ(world_effects_layer(probe), f.projectile_root);
  f.projectile_root->queue_free();
  EXPECT_EQ(world_effects_layer(probe), f.actor_root) << "outside the tree: no scene, the fighter's container";
  auto* inside = a->make_child<BaseAbility>("Inside");
  inside->setup(a->context);
  EXPECT_EQ(world_effects_layer(*inside), f.scene) << "the root being removed: the scene";
  EXPECT_EQ(battle_scene(inside), f.scene);
  EXPECT_EQ(battle_scene(&probe), nullptr);
}

TEST(BattleView, AFighterJoiningMidBattleIsListedAndItsContactsRouted) {
  BattleFixture f;
  ActorBody* first = f.spawn(make_definition("first"), {100, 100}, 0);
  ActorBody* late = f.spawn(make_definition("late"), {300, 100}, 1, -1, false);
  // A null roster is refused without side effects, so the same fighter can still join properly two
  // lines further down.
  EXPECT_FALSE(join_battle(late, nullptr));
  EXPECT_FALSE(f.registry->is_registered(late));
  EXPECT_TRUE(join_battle(late, first->get_ability_controller()->get_roster()));
  EXPECT_TRUE(f.registry->is_registered(late));
  EXPECT_TRUE(f.router->is_registered(late));
}

TEST(BattleView, TheWheelRoundClearsOnlyTheLayersMarkedForIt) {
  BattleFixture f;
  auto* floor = f.scene->make_child<engine::Node2D>("Floor");
  auto* item = floor->make_child<engine::Node2D>("Item");
  auto* kept = f.scene->make_child<engine::Node2D>("Kept");
  // Only the floor is marked. Its child is queued along with it, while siblings without the mark
  // and the actor root stay.
  clear_with_round(floor);
  clear_with_round(nullptr);
  free_round_layers(f.scene);
  EXPECT_TRUE(floor->is_queued_for_deletion());
  EXPECT_TRUE(item->is_queued_for_deletion());
  EXPECT_FALSE(kept->is_queued_for_deletion());
  EXPECT_FALSE(f.actor_root->is_queued_for_deletion());
  free_round_layers(nullptr);
}

TEST(BattleView, AnyComponentOrBodyReachesTheRosterAndTheDamageGate) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {100, 100}, 0);
  AbilityController* abilities = a->get_ability_controller();
  EXPECT_EQ(abilities->get_roster(), f.registry);
  EXPECT_EQ(abilities->get_damage_gate(), f.combat);
  EXPECT_EQ(roster_of(a), f.registry);
  EXPECT_EQ(damage_gate_of(a), f.combat);
  // Without setup there is no context to read from, and the getters must answer null instead of
  // following it. The free functions have to hold to the same for a bare body and for null.
  BaseAbility unset("Unset");
  EXPECT_EQ(unset.get_roster(), nullptr);
  EXPECT_EQ(unset.get_damage_gate(), nullptr);
  ActorBody bare;  // never initialised: no context
  EXPECT_EQ(roster_of(&bare), nullptr);
  EXPECT_EQ(damage_gate_of(&bare), nullptr);
  EXPECT_EQ(roster_of(nullptr), nullptr);
  EXPECT_EQ(damage_gate_of(nullptr), nullptr);
}

}  // namespace
}  // namespace game::testing
