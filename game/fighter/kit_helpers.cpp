#include "game/fighter/kit_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
  std::uint64_t list_version = 0;  // the roster's number for `actors`, 0 when it gave none
  std::uint64_t motion = 0;
  std::uint64_t parents_checked = 0;  // the removal epoch the parents were last found the same at
  // Moves whenever a position or the list changes, so an answer kept with it still holds while it stands.
  std::uint64_t version = 0;
  std::vector<ActorBody*> actors;
  std::vector<const engine::Node*> parents;
  std::vector<bool> top_levels;
  std::vector<engine::Vec2> positions;
  std::vector<std::uint64_t> stamps;  // each fighter's motion stamp when its position was read
  std::vector<int> chain_of;          // its chain in `chains`, -1 when top-level
  // Teams are set before a fighter joins the roster, so they hold as long as the list does.
  std::vector<int> teams;
  std::vector<Chain> chains;  // one per distinct parent
  std::vector<const engine::Node*> chain_parents;
  // The listed fighters sorted by x, made at the first search of a long list
  // and sorted again (nearly in order already) after positions changed: a
  // search walks out from its origin's x, nearer side first, and stops once
  // the gap in x alone is more than the best distance found. One small record
  // per fighter, so a walk reads one short run of memory.
  struct Row {
    float x = 0.0f, y = 0.0f;
    int team = 0;
    std::uint32_t index = 0;  // in `actors`
  };
  struct ByX {
    bool made = false;    // rows hold the list's fighters
    bool stale = true;    // a position changed since the rows were sorted
    bool usable = false;  // every position finite (else a search reads the list whole)
    std::vector<Row> rows;
  } by_x;
};

// Below this many fighters a search reads them all.
constexpr std::size_t SORTED_MIN_FIGHTERS = 24;

bool same_bits(const engine::Transform2D& a, const engine::Transform2D& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The canvas items whose transforms a child of `parent` multiplies in, as get_global_position walks them.
void walk_chain(const engine::Node* parent, FighterPositions::Chain& chain) {
  for (const engine::Node* n = parent; n; n = n->get_parent()) {
    const engine::CanvasItem* ci = n->canvas_item();
    if (!ci) break;
    chain.items.push_back(ci);
    chain.locals.push_back(ci->local_transform());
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
        !same_bits(chain.locals[i], ci->local_transform()))
      return false;
    ++i;
    if (ci->is_top_level()) break;
  }
  return i == chain.items.size();
}

// get_global_position's own steps over a chain whose transforms were just found unchanged.
engine::Vec2 position_through(const ActorBody& actor, const FighterPositions& c, int chain) {
  engine::Vec2 p = actor.local_transform().origin;
  if (chain < 0) return p;
  for (const engine::Transform2D& t : c.chains[static_cast<std::size_t>(chain)].locals) p = t.xform(p);
  return p;
}

bool still_valid(FighterPositions& c, const FighterRoster* roster, const std::vector<ActorBody*>& alive) {
  if (c.roster != roster) return false;
  // Read every step by every fighter: the roster's number spares the compare of the whole list.
  const std::uint64_t list_version = roster->alive_version();
  if (list_version == 0 || list_version != c.list_version) {
    if (c.actors != alive) return false;
    c.list_version = list_version;
  }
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
    if (std::memcmp(&p, &c.positions[i], sizeof p) == 0) continue;
    c.positions[i] = p;
    changed = true;
  }
  if (!changed) return;
  ++c.version;
  c.by_x.stale = true;
}

FighterPositions& fighter_positions(FighterRoster* roster, const std::vector<ActorBody*>& alive) {
  static FighterPositions c;
  if (still_valid(c, roster, alive)) {
    refresh_moved(c);
    return c;
  }
  ++c.version;
  c.roster = roster;
  c.list_version = roster ? roster->alive_version() : 0;
  c.motion = ActorBody::motion_epoch();
  c.parents_checked = engine::Node::removal_epoch();
  c.actors = alive;
  c.parents.clear();
  c.top_levels.clear();
  c.positions.clear();
  c.stamps.clear();
  c.chain_of.clear();
  c.teams.clear();
  c.chains.clear();
  c.chain_parents.clear();
  c.by_x.made = false;
  for (ActorBody* a : alive) {
    const engine::Node* parent = a ? a->get_parent() : nullptr;
    c.parents.push_back(parent);
    c.top_levels.push_back(a && a->is_top_level());
    c.teams.push_back(a ? a->team_id : 0);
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
    c.positions.push_back(a ? position_through(*a, c, chain) : engine::Vec2());
  }
  return c;
}

// Brings the rows up to the positions: copied again, then put back in order
// of x (an insertion sort, as a step moves few past one another).
void sort_by_x(FighterPositions& c) {
  FighterPositions::ByX& s = c.by_x;
  if (!s.made) {
    s.rows.clear();
    for (std::size_t i = 0; i < c.actors.size(); ++i)
      if (c.actors[i]) s.rows.push_back({0.0f, 0.0f, c.teams[i], static_cast<std::uint32_t>(i)});
    s.made = true;
    s.stale = true;
  }
  if (!s.stale) return;
  s.stale = false;
  s.usable = false;
  for (FighterPositions::Row& r : s.rows) {
    const engine::Vec2 p = c.positions[r.index];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // such a list is read whole
    r.x = p.x;
    r.y = p.y;
  }
  for (std::size_t k = 1; k < s.rows.size(); ++k) {
    if (!(s.rows[k].x < s.rows[k - 1].x)) continue;
    const FighterPositions::Row moving = s.rows[k];
    std::size_t j = k;
    for (; j > 0 && moving.x < s.rows[j - 1].x; --j) s.rows[j] = s.rows[j - 1];
    s.rows[j] = moving;
  }
  s.usable = true;
}

// The same answer as reading every fighter in list order (the first of equally
// near ones). Anyone past a gap in x of g stands at least g*g away as the
// distance is rounded (a square of a difference only grows with the
// difference, and adding the other axis' square never makes it smaller), so
// stopping only once g*g is more than the best found leaves no one as near
// unread, ties included.
std::size_t nearest_by_x(const FighterPositions& c, const std::vector<ActorBody*>& alive, const ActorBody* self,
                         engine::Vec2 from) {
  const std::vector<FighterPositions::Row>& rows = c.by_x.rows;
  const int team = self->team_id;
  const auto start = std::lower_bound(rows.begin(), rows.end(), from.x,
                                      [](const FighterPositions::Row& r, float x) { return r.x < x; });
  std::ptrdiff_t right = start - rows.begin(), left = right - 1;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(rows.size());
  std::size_t best = alive.size();
  float best_distance = std::numeric_limits<float>::infinity();
  auto consider = [&](const FighterPositions::Row& r) {
    if (r.team == team) return;
    const float d = from.distance_squared_to(engine::Vec2(r.x, r.y));
    if (d > best_distance || (d == best_distance && r.index > best)) return;
    if (alive[r.index] == self) return;
    best = r.index;
    best_distance = d;
  };
  // Rightwards, then leftwards with the best the right side gave.
  for (std::ptrdiff_t k = right; k < n; ++k) {
    const float gap = rows[static_cast<std::size_t>(k)].x - from.x;
    if (gap * gap > best_distance) break;  // never before a first find: best_distance starts infinite
    consider(rows[static_cast<std::size_t>(k)]);
  }
  for (std::ptrdiff_t k = left; k >= 0; --k) {
    const float gap = from.x - rows[static_cast<std::size_t>(k)].x;
    if (gap * gap > best_distance) break;
    consider(rows[static_cast<std::size_t>(k)]);
  }
  return best;
}

// The last answer, kept while the asker, its point, its team and the positions are the same
// (a fighter's abilities ask one after the other in its step, with nothing moved between).
struct LastNearest {
  const ActorBody* self = nullptr;
  engine::Vec2 from;
  int team = 0;
  std::uint64_t version = 0;
  std::size_t best = 0;  // in the list, its size when there is none
};

// The index in `alive` of the nearest enemy, or alive.size().
std::size_t search_nearest(FighterPositions& where, const std::vector<ActorBody*>& alive, const ActorBody* self,
                           engine::Vec2 from) {
  if (alive.size() >= SORTED_MIN_FIGHTERS && std::isfinite(from.x) && std::isfinite(from.y)) {
    sort_by_x(where);
    if (where.by_x.usable) return nearest_by_x(where, alive, self, from);
  }
  std::size_t best = alive.size();
  float best_distance = 0.0f;
  const int team = self->team_id;
  for (std::size_t i = 0; i < alive.size(); ++i) {
    ActorBody* actor = alive[i];
    if (!actor || where.teams[i] == team || actor == self) continue;
    float d = from.distance_squared_to(where.positions[i]);
    if (best == alive.size() || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}
}  // namespace

ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 from, FighterRoster* registry,
                              engine::Vec2& found_at) {
  if (!self || !registry) return nullptr;
  const std::vector<ActorBody*>& alive = registry->alive_actors_view();
  FighterPositions& where = fighter_positions(registry, alive);
  static LastNearest last;
  if (!(last.self == self && last.version == where.version && last.team == self->team_id &&
        std::memcmp(&last.from, &from, sizeof from) == 0))
    last = LastNearest{self, from, self->team_id, where.version, search_nearest(where, alive, self, from)};
  if (last.best >= alive.size()) return nullptr;
  // The record was brought up to every move before the search, in get_global_position's own steps.
  found_at = where.positions[last.best];
  return alive[last.best];
}

ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 from, FighterRoster* registry) {
  engine::Vec2 unused;
  return find_nearest_enemy(self, from, registry, unused);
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
