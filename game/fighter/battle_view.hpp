#pragma once
// The battle around a fighter, as its kit asks about it: who still fights, who
// is an enemy, where world effects go, how a fighter made during the battle
// joins it, and which layers the wheel battle clears between rounds. Each rule
// is written once here, so kits never name the stage's nodes.
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace game {

class ActorBody;
class ActorComponent;
class DamageGate;
class FighterRoster;

// A fighter that still fights: it exists, is not being removed and has hit points left.
bool is_living(const ActorBody* actor);

// `other` is a living fighter of another team than `self` (and not `self`).
bool is_enemy_of(const ActorBody* self, const ActorBody* other);

// The roster and the damage gate of the battle a fighter fights in, read from
// its body (a component asks its own `get_roster()` / `get_damage_gate()`);
// nullptr without a fighter or a battle.
FighterRoster* roster_of(const ActorBody* fighter);
DamageGate* damage_gate_of(const ActorBody* fighter);

// Who is an enemy. Every kit asks the roster (`find_nearest_enemy` in
// kit_helpers.hpp). A fighter the roster does not list (the hoodlum's scooter,
// a wreck of its own) is an enemy only to the kits whose rules look past the
// roster: the tiger takes its opponents from the fighters beside it in its
// container (`TigerAbility::opponents`, kept between deaths and removals), and
// the strategist and the total station fall back to them when the roster gives
// none (this function).
//
// The nearest living enemy of `self` measured from `origin`: the roster's first,
// and only when it has none, the fighters directly under `unlisted_from` in child
// order (a later one wins only when strictly nearer). nullptr when neither gives one.
ActorBody* find_nearest_enemy_or_unlisted(const ActorBody* self, engine::Vec2 origin, FighterRoster* roster,
                                          const engine::Node* unlisted_from);

// The running scene (the battle stage), nullptr outside a tree.
engine::Node* battle_scene(const engine::Node* from);

// The node the fighter stands in beside the others (the stage's fighter
// container): its body's parent while in the tree, else nullptr.
engine::Node* fighter_container(const ActorComponent& from);

// Where a kit puts what it leaves in the world (marks, bursts, popups, shots):
// the battle's projectile root while it lives, else the running scene, else the
// fighter's container, else the fighter itself. nullptr without any.
engine::Node* world_effects_layer(const ActorComponent& from);

// A fighter a kit makes during the battle (a split, a summon) joins it as a
// starting fighter did: the roster lists it and the battle's contact routing
// hands its touches to the abilities. Call once, after it entered the tree.
// False without a roster (nothing joined).
bool join_battle(ActorBody* newcomer, FighterRoster* roster);

// A stage that knows its arena: the rectangle fighters move in, inside the
// walls. Kits read it through `playable_arena_rect_for` (base_ability.hpp),
// which asks the running scene; nullopt when the stage has none yet.
class PlayableArena {
 public:
  virtual ~PlayableArena() = default;
  virtual std::optional<engine::Rect2> playable_arena_rect() const = 0;
};

// A layer a kit keeps for the whole battle at the root of the scene (floor items,
// afterimages) that the wheel battle clears between rounds with everything in it.
void clear_with_round(engine::Node* layer);
// Frees every such layer directly under `scene` (the wheel stage between rounds).
void free_round_layers(engine::Node* scene);

}  // namespace game
