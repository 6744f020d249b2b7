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
// Where the living fighters stand, kept while nothing that decides a fighter's
// world position changed: the same fighters in the same order under the same
// parents, and the same transforms on the chains above them. Every fighter
// asks for its nearest enemy every step, and between two asks only a few have
// moved: a fighter whose own transform changed since its position was read
// (ActorBody::motion_stamp) is read again through its kept chain, in the very
// steps get_global_position takes, and the others are left as they are.
struct FighterPositions {
  struct Chain {
    std::vector<const engine::CanvasItem*> items;
    std::vector<engine::Transform2D> locals;
    std::vector<bool> top_levels;
  };
  const FighterRoster* roster = nullptr;
  std::uint64_t motion = 0;
  std::uint64_t parents_checked = 0;  // the removal epoch the parents were last found the same at
  // Moves whenever a position or the list changes, so an answer kept with it still holds while it stands.
  std::uint64_t version = 0;
  std::vector<ActorBody*> actors;
  std::vector<const engine::Node*> parents;
  std::vector<bool> top_levels;
  // What the search reads, side by side in one list. Teams are set before a
  // fighter joins the roster, so they hold as long as the list does.
  struct Entry {
    engine::Vec2 position;
    int team = 0;
    ActorBody* actor = nullptr;
  };
  std::vector<Entry> entries;
  std::vector<std::uint64_t> stamps;  // each fighter's motion stamp when its position was read
  std::vector<int> chain_of;          // its chain in `chains`, -1 when top-level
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

// get_global_position's own steps over a chain whose transforms were just found unchanged.
engine::Vec2 position_through(const ActorBody& actor, const FighterPositions& c, int chain) {
  engine::Vec2 p = actor.get_local_transform().origin;
  if (chain < 0) return p;
  for (const engine::Transform2D& t : c.chains[static_cast<std::size_t>(chain)].locals) p = t.xform(p);
  return p;
}

bool still_valid(FighterPositions& c, const FighterRoster* roster, const std::vector<ActorBody*>& alive) {
  if (c.roster != roster || c.actors != alive) return false;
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

// Reads again the positions of the fighters that moved since they were read.
void refresh_moved(FighterPositions& c) {
  if (c.motion == ActorBody::motion_epoch()) return;
  c.motion = ActorBody::motion_epoch();
  bool changed = false;
  for (std::size_t i = 0; i < c.actors.size(); ++i) {
    const ActorBody* a = c.actors[i];
    if (!a || a->motion_stamp() == c.stamps[i]) continue;
    c.stamps[i] = a->motion_stamp();
    const engine::Vec2 p = position_through(*a, c, c.chain_of[i]);
    if (std::memcmp(&p, &c.entries[i].position, sizeof p) == 0) continue;
    c.entries[i].position = p;
    changed = true;
  }
  if (changed) ++c.version;
}

FighterPositions& fighter_positions(FighterRoster* roster, const std::vector<ActorBody*>& alive) {
  static FighterPositions c;
  if (still_valid(c, roster, alive)) {
    refresh_moved(c);
    return c;
  }
  ++c.version;
  c.roster = roster;
  c.motion = ActorBody::motion_epoch();
  c.parents_checked = engine::Node::removal_epoch();
  c.actors = alive;
  c.parents.clear();
  c.top_levels.clear();
  c.entries.clear();
  c.stamps.clear();
  c.chain_of.clear();
  c.chains.clear();
  c.chain_parents.clear();
  for (ActorBody* a : alive) {
    const engine::Node* parent = a ? a->get_parent() : nullptr;
    c.parents.push_back(parent);
    c.top_levels.push_back(a && a->is_top_level());
    c.stamps.push_back(a ? a->motion_stamp() : 0);
    int chain = -1;
    if (a && !a->is_top_level()) {
      auto known = std::find(c.chain_parents.begin(), c.chain_parents.end(), parent);
      chain = static_cast<int>(known - c.chain_parents.begin());
      if (known == c.chain_parents.end()) {
        c.chain_parents.push_back(parent);
        walk_chain(parent, c.chains.emplace_back());
      }
    }
    c.chain_of.push_back(chain);
    c.entries.push_back({a ? position_through(*a, c, chain) : engine::Vec2(), a ? a->team_id : 0, a});
  }
  return c;
}

// The last answer, kept while the asker, its point, its team and the positions are the same
// (a fighter's abilities ask one after the other in its step, with nothing moved between).
struct LastNearest {
  const ActorBody* self = nullptr;
  engine::Vec2 from;
  int team = 0;
  std::uint64_t version = 0;
  ActorBody* best = nullptr;
};
}  // namespace

ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 from, FighterRoster* registry) {
  if (!self || !registry) return nullptr;
  const std::vector<ActorBody*>& alive = registry->alive_actors_view();
  const FighterPositions& where = fighter_positions(registry, alive);
  const int team = self->team_id;
  static LastNearest last;
  if (last.self == self && last.version == where.version && last.team == team &&
      std::memcmp(&last.from, &from, sizeof from) == 0)
    return last.best;
  ActorBody* best = nullptr;
  float best_distance = 0.0f;
  for (const FighterPositions::Entry& e : where.entries) {
    if (!e.actor || e.team == team || e.actor == self) continue;
    float d = from.distance_squared_to(e.position);
    if (!best || d < best_distance) {
      best = e.actor;
      best_distance = d;
    }
  }
  last = LastNearest{self, from, team, where.version, best};
  return best;
}

engine::AudioPlayer* play_actor_sound(ActorBody* actor, const engine::Node* source, engine::StringName key,
                                      int priority, engine::StringName cooldown_key, double cooldown,
                                      double volume_db) {
  if (key.empty() || !actor) return nullptr;
  auto* audio = actor->controller<AudioController>();
  if (!audio) return nullptr;
  return audio->submit_request(AudioRequest::from_key(source, key, priority, cooldown_key, cooldown, volume_db));
}

engine::Label2D* show_actor_popup(ActorBody* actor, const VfxRequestPtr& request) {
  auto* vfx = actor ? actor->controller<VfxController>() : nullptr;
  return vfx ? vfx->submit_request(request) : nullptr;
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
