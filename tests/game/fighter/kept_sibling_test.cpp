// KeptSibling against find_sibling_ability while the ability under the name
// comes and goes.
#include <gtest/gtest.h>

#include <functional>

#include "game/fighter/ability_controller.hpp"
#include "game/fighter/kept_sibling.hpp"
#include "game/kits/generic/random_bounce_movement_ability.hpp"
#include "game/kits/purrkin/purrkin_combat_state_ability.hpp"
#include "support/battle_fixture.hpp"

using namespace game;
using namespace game::testing;

// One KeptSibling lives through all the steps, so an answer it remembers from one step can be out
// of date in the next. After each change it is compared with a fresh search.
TEST(KeptSibling, AnswersAsTheSearchDoesWhileTheAbilityUnderItsNameIsRemovedAndMadeAgain) {
  const std::string STATE = "scripts/abilities/purrkin_combat_state_ability";
  BattleFixture f({0, 0}, {600, 600});
  ActorBody* a = f.spawn(make_definition("a", {"scripts/abilities/random_bounce_movement_ability", STATE}, 100, 0),
                         {300, 300}, 0);
  f.tree.flush_deferred();
  AbilityController* abilities = a->get_ability_controller();
  auto* asker = abilities->get_ability_as<RandomBounceMovementAbility>("RandomBounceMovementAbility");
  ASSERT_NE(asker, nullptr);
  KeptSibling<PurrkinCombatStateAbility> kept;
  // Looks the ability up on each call, because a pointer stored here would dangle once the first
  // ability is freed.
  auto state = [&] { return abilities->get_ability_as<PurrkinCombatStateAbility>(PurrkinCombatStateAbility::NODE_NAME); };

  // The steps build on each other and must run in this order. Removal and freeing are separate
  // because a removed ability stays in memory until the deferred work is flushed, so a remembered
  // pointer would still look usable.
  struct Step {
    const char* what;
    std::function<void()> change;
    bool present;
  } steps[] = {
      {"at first", [] {}, true},
      {"asked again", [] {}, true},
      {"removed, not yet freed", [&] { abilities->remove_ability(state()); }, false},
      {"freed", [&] { f.tree.flush_deferred(); }, false},
      {"made again", [&] { abilities->add_ability(STATE); }, true},
      {"the new one asked again", [] {}, true},
      {"removed and freed again", [&] { abilities->remove_ability(state()); f.tree.flush_deferred(); }, false},
  };
  for (const auto& s : steps) {
    s.change();
    PurrkinCombatStateAbility* expected = find_sibling_ability<PurrkinCombatStateAbility>(
        *asker, engine::StringName(PurrkinCombatStateAbility::NODE_NAME));
    // Checks the search itself against a fixed answer first; otherwise two lookups that both
    // wrongly return null would agree.
    EXPECT_EQ(expected != nullptr, s.present) << s.what;
    EXPECT_EQ(kept.of(*asker), expected) << s.what;
  }
}
