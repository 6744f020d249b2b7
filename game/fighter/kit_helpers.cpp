#include "game/fighter/kit_helpers.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/vfx_controller.hpp"

namespace game {

ActorBody* find_nearest_enemy(const ActorBody* self, FighterRoster* registry) {
  return self ? find_nearest_enemy(self, self->get_global_position(), registry) : nullptr;
}

namespace {
// Where the living fighters stand, read once and kept while nothing that
// decides a fighter's world position changed: no fighter's own transform
// (ActorBody::motion_epoch), the same fighters in the same order under the
// same parents, and the same transforms on the chains above them. Every
// fighter asks for its nearest enemy every step; between the solver's moves
// the answer comes from this list instead of walking each fighter's chain.
struct FighterPositions {
  struct Chain {
    std::vector<const engine::CanvasItem*> items;
    std::vector<engine::Transform2D> locals;
    std::vector<bool> top_levels;
  };
  const FighterRoster* roster = nullptr;
  std::uint64_t motion = 0;
  std::uint64_t parents_checked = 0;  // the removal epoch the parents were last found the same at
  std::vector<ActorBody*> actors;
  std::vector<const engine::Node*> parents;
  std::vector<bool> top_levels;
  std::vector<engine::Vec2> positions;
  // Teams are set before a fighter joins the roster, so they hold as long as the list does.
  std::vector<int> teams;
  std::vector<Chain> chains;  // one per distinct parent
  std::vector<const engine::Node*> chain_parents;
};

bool same_bits(const engine::Transform2D& a, const engine::Transform2D& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The canvas items whose transforms a child of `parent` multiplies in, as get_global_position walks them.
void walk_chain(const engine::Node* parent, FighterPositions::Chain& chain) {
  for (const engine::Node* n = parent; n; n = n->get_parent()) {
    const engine::CanvasItem* ci = n->canvas_item();
    if (!ci) break;
    chain.items.push_back(ci);
    chain.locals.push_back(ci->get_local_transform());
    chain.top_levels.push_back(ci->is_top_level());
    if (ci->is_top_level()) break;
  }
}

bool chain_unchanged(const engine::Node* parent, const FighterPositions::Chain& chain) {
  std::size_t i = 0;
  for (const engine::Node* n = parent; n; n = n->get_parent()) {
    const engine::CanvasItem* ci = n->canvas_item();
    if (!ci) break;
    if (i >= chain.items.size() || chain.items[i] != ci || chain.top_levels[i] != ci->is_top_level() ||
        !same_bits(chain.locals[i], ci->get_local_transform()))
      return false;
    ++i;
    if (ci->is_top_level()) break;
  }
  return i == chain.items.size();
}

bool still_valid(FighterPositions& c, const FighterRoster* roster, const std::vector<ActorBody*>& alive) {
  if (c.roster != roster || c.motion != ActorBody::motion_epoch() || c.actors != alive) return false;
  // A fighter only changes parents through a removal, so the walk over them is
  // needed once per removal epoch (a change of top-level moves the fighter).
  if (c.parents_checked != engine::Node::removal_epoch()) {
    for (std::size_t i = 0; i < alive.size(); ++i)
      if (alive[i] && (alive[i]->get_parent() != c.parents[i] || alive[i]->is_top_level() != c.top_levels[i]))
        return false;
    c.parents_checked = engine::Node::removal_epoch();
  }
  for (std::size_t i = 0; i < c.chains.size(); ++i)
    if (!chain_unchanged(c.chain_parents[i], c.chains[i])) return false;
  return true;
}

const FighterPositions& fighter_positions(FighterRoster* roster, const std::vector<ActorBody*>& alive) {
  static FighterPositions c;
  if (still_valid(c, roster, alive)) return c;
  c.roster = roster;
  c.motion = ActorBody::motion_epoch();
  c.parents_checked = engine::Node::removal_epoch();
  c.actors = alive;
  c.parents.clear();
  c.top_levels.clear();
  c.positions.clear();
  c.teams.clear();
  c.chains.clear();
  c.chain_parents.clear();
  for (ActorBody* a : alive) {
    const engine::Node* parent = a ? a->get_parent() : nullptr;
    c.parents.push_back(parent);
    c.top_levels.push_back(a && a->is_top_level());
    c.positions.push_back(a ? a->get_global_position() : engine::Vec2());
    c.teams.push_back(a ? a->team_id : 0);
    if (!a || a->is_top_level()) continue;
    if (std::find(c.chain_parents.begin(), c.chain_parents.end(), parent) != c.chain_parents.end()) continue;
    c.chain_parents.push_back(parent);
    walk_chain(parent, c.chains.emplace_back());
  }
  return c;
}
}  // namespace

ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 from, FighterRoster* registry) {
  if (!self || !registry) return nullptr;
  const std::vector<ActorBody*>& alive = registry->alive_actors_view();
  const FighterPositions& where = fighter_positions(registry, alive);
  ActorBody* best = nullptr;
  float best_distance = 0.0f;
  const int team = self->team_id;
  for (std::size_t i = 0; i < alive.size(); ++i) {
    ActorBody* actor = alive[i];
    if (!actor || where.teams[i] == team || actor == self) continue;
    float d = from.distance_squared_to(where.positions[i]);
    if (!best || d < best_distance) {
      best = actor;
      best_distance = d;
    }
  }
  return best;
}

engine::AudioPlayer* play_actor_sound(ActorBody* actor, const engine::Node* source, engine::StringName key,
                                      int priority, engine::StringName cooldown_key, double cooldown,
                                      double volume_db) {
  if (key.empty() || !actor) return nullptr;
  auto* audio = actor->controller<AudioController>();
  if (!audio) {
    warn_misuse_once(source ? *source : *actor, actor, "play_actor_sound", "the fighter has no AudioController");
    return nullptr;
  }
  return audio->submit_request(AudioRequest::from_key(source, key, priority, cooldown_key, cooldown, volume_db));
}

engine::Label2D* show_actor_popup(ActorBody* actor, const VfxRequestPtr& request) {
  if (!actor) return nullptr;
  auto* vfx = actor->controller<VfxController>();
  if (!vfx) {
    warn_misuse_once(*actor, actor, "show_actor_popup", "the fighter has no VfxController");
    return nullptr;
  }
  return vfx->submit_request(request);
}

void setup_thrown_body(engine::RigidBody2D& body, const ThrownBodyMotion& motion) {
  body.set_mass(motion.mass);
  body.set_bounce(motion.bounce);
  body.set_friction(0.0f);
  body.set_gravity_scale(0.0);
  if (motion.lock_rotation) body.set_lock_rotation(true);
  body.set_collision_layer(motion.layer);
  body.set_collision_mask(motion.mask);
  if (motion.contact_monitor) body.set_contact_monitor(true);
  body.set_max_contacts_reported(8);
  body.set_z_index(20);
}

}  // namespace game
