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
  // The positions sorted into square cells, made at the first search of a long
  // list after a position changed (a total station's seniors ask for 240
  // fighters, 160 of them each step):
  // a search looks at the cells around its origin, nearest first, and stops
  // once no farther cell can hold anyone as near as the best found.
  struct Grid {
    bool made = false;
    bool usable = false;
    float x0 = 0.0f, y0 = 0.0f, cell = 1.0f;
    int cols = 0, rows = 0;
    std::vector<std::uint32_t> first;  // per cell, where its fighters start in the member lists (one more at the end)
    // Per cell, one bit for each team standing in it: a search skips the cells of its own team alone.
    std::vector<std::uint64_t> cell_teams;
    // Cell by cell, each cell's in list order: the list index, and a copy of the position and team so a
    // search reads one place.
    std::vector<std::uint32_t> members;
    std::vector<engine::Vec2> member_at;
    std::vector<int> member_team;
    // Fighters that moved since the cells were made: each one's cell slot, whether it moved, and those that did.
    static constexpr std::size_t MAX_MOVERS = 16;
    std::vector<std::uint32_t> slot_of;
    std::vector<std::uint8_t> moved;
    std::vector<std::uint32_t> movers;
  } grid;
  std::vector<std::uint32_t> cell_scratch, next_scratch;  // kept so a rebuild of the cells allocates nothing
};

// Below this many fighters a search reads them all.
constexpr std::size_t GRID_MIN_FIGHTERS = 48;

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
  FighterPositions::Grid& g = c.grid;
  // A few moved within a step (a jump, a clamp): they leave their cells and are read one by one
  // until the cells are made again.
  bool patch = g.made && g.usable;
  for (std::size_t i = 0; i < c.actors.size(); ++i) {
    const ActorBody* a = c.actors[i];
    if (!a || a->motion_stamp() == c.stamps[i]) continue;
    c.stamps[i] = a->motion_stamp();
    const engine::Vec2 p = position_through(*a, c, c.chain_of[i]);
    if (std::memcmp(&p, &c.positions[i], sizeof p) == 0) continue;
    c.positions[i] = p;
    changed = true;
    if (!patch) continue;
    if (!std::isfinite(p.x) || !std::isfinite(p.y) ||
        (!g.moved[i] && g.movers.size() == FighterPositions::Grid::MAX_MOVERS)) {
      patch = false;
      continue;
    }
    if (g.moved[i]) continue;
    g.moved[i] = 1;
    g.movers.push_back(static_cast<std::uint32_t>(i));
    // Read at its cell from so far that anyone else comes first.
    g.member_at[g.slot_of[i]] = engine::Vec2(std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::infinity());
  }
  if (!changed) return;
  ++c.version;
  if (!patch) g.made = false;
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
  c.grid.made = false;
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

// A team's bit in a cell's mask; teams past the mask's width take every bit (so no cell is skipped for them).
std::uint64_t team_bit(int team) {
  return team >= 0 && team < 64 ? std::uint64_t{1} << static_cast<unsigned>(team) : ~std::uint64_t{0};
}

void make_grid(FighterPositions& c) {
  FighterPositions::Grid& g = c.grid;
  g.made = true;
  g.usable = false;
  g.movers.clear();
  g.moved.assign(c.positions.size(), 0);
  g.slot_of.assign(c.positions.size(), 0);
  if (c.positions.empty()) return;
  float lo_x = c.positions[0].x, lo_y = c.positions[0].y, hi_x = lo_x, hi_y = lo_y;
  for (const engine::Vec2& p : c.positions) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // such a list is read whole
    lo_x = std::min(lo_x, p.x);
    lo_y = std::min(lo_y, p.y);
    hi_x = std::max(hi_x, p.x);
    hi_y = std::max(hi_y, p.y);
  }
  // About two fighters a cell over the box they stand in.
  const float w = std::max(hi_x - lo_x, 1.0f), h = std::max(hi_y - lo_y, 1.0f);
  g.cell = std::max(std::sqrt(w * h * 2.0f / static_cast<float>(c.positions.size())), 16.0f);
  g.x0 = lo_x;
  g.y0 = lo_y;
  g.cols = std::min(static_cast<int>(w / g.cell) + 1, 256);
  g.rows = std::min(static_cast<int>(h / g.cell) + 1, 256);
  g.cell = std::max(g.cell, std::max(w / static_cast<float>(g.cols), h / static_cast<float>(g.rows)) * 1.001f);
  const std::size_t cells = static_cast<std::size_t>(g.cols) * static_cast<std::size_t>(g.rows);
  g.first.assign(cells + 1, 0);
  g.cell_teams.assign(cells, 0);
  std::vector<std::uint32_t>& cell_of = c.cell_scratch;
  cell_of.resize(c.positions.size());
  std::size_t listed = 0;
  for (std::size_t i = 0; i < c.positions.size(); ++i) {
    if (!c.actors[i]) {  // no one to find
      cell_of[i] = static_cast<std::uint32_t>(cells);
      continue;
    }
    const int cx = std::clamp(static_cast<int>((c.positions[i].x - g.x0) / g.cell), 0, g.cols - 1);
    const int cy = std::clamp(static_cast<int>((c.positions[i].y - g.y0) / g.cell), 0, g.rows - 1);
    cell_of[i] = static_cast<std::uint32_t>(cy * g.cols + cx);
    ++g.first[cell_of[i] + 1];
    g.cell_teams[cell_of[i]] |= team_bit(c.teams[i]);
    ++listed;
  }
  for (std::size_t k = 0; k < cells; ++k) g.first[k + 1] += g.first[k];
  g.members.resize(listed);
  g.member_at.resize(listed);
  g.member_team.resize(listed);
  std::vector<std::uint32_t>& next = c.next_scratch;
  next.assign(g.first.begin(), g.first.end() - 1);
  for (std::size_t i = 0; i < c.positions.size(); ++i) {
    if (cell_of[i] == cells) continue;
    const std::uint32_t m = next[cell_of[i]]++;
    g.members[m] = static_cast<std::uint32_t>(i);
    g.slot_of[i] = m;
    g.member_at[m] = c.positions[i];
    g.member_team[m] = c.teams[i];
  }
  g.usable = true;
}

// The same answer as reading every fighter in list order (the first of equally
// near ones), from the cells around `from`.
ActorBody* nearest_in_grid(const FighterPositions& c, const std::vector<ActorBody*>& alive, const ActorBody* self,
                           engine::Vec2 from) {
  const FighterPositions::Grid& g = c.grid;
  const int team = self->team_id;
  // Cells holding only the asker's team hold no one to find; a team past the mask's width skips none.
  const std::uint64_t others = team >= 0 && team < 64 ? ~team_bit(team) : ~std::uint64_t{0};
  const float fx = (from.x - g.x0) / g.cell, fy = (from.y - g.y0) / g.cell;
  const int cx = std::clamp(static_cast<int>(std::floor(fx)), 0, g.cols - 1);
  const int cy = std::clamp(static_cast<int>(std::floor(fy)), 0, g.rows - 1);
  std::size_t best = alive.size();
  float best_distance = 0.0f;
  // The same margin for rounding as the rings' stop below: no one as near as the best is left unread.
  float bound = std::numeric_limits<float>::infinity();
  auto consider = [&](std::uint32_t i, float d) {
    if (best != alive.size() && (d > best_distance || (d == best_distance && i > best))) return;
    if (alive[i] == self) return;
    best = i;
    best_distance = d;
    bound = best_distance * 1.001f + 1e-3f;
  };
  for (const std::uint32_t i : g.movers)
    if (alive[i] && c.teams[i] != team) consider(i, from.distance_squared_to(c.positions[i]));
  auto look_at = [&](int x, int y) {
    const std::size_t k = static_cast<std::size_t>(y * g.cols + x);
    if ((g.cell_teams[k] & others) == 0) return;
    if (best != alive.size()) {
      // Nearer than the cell's box no one in it stands.
      const float left = g.x0 + static_cast<float>(x) * g.cell, top = g.y0 + static_cast<float>(y) * g.cell;
      const float dx = std::max({left - from.x, from.x - (left + g.cell), 0.0f});
      const float dy = std::max({top - from.y, from.y - (top + g.cell), 0.0f});
      if (dx * dx + dy * dy > bound) return;
    }
    for (std::uint32_t m = g.first[k]; m < g.first[k + 1]; ++m)
      if (g.member_team[m] != team) consider(g.members[m], from.distance_squared_to(g.member_at[m]));
  };
  const int last_ring = std::max({cx, g.cols - 1 - cx, cy, g.rows - 1 - cy});
  for (int r = 0; r <= last_ring; ++r) {
    // The ring's cells row by row: its first and last rows whole, the ones between at both ends.
    for (int y = std::max(cy - r, 0); y <= std::min(cy + r, g.rows - 1); ++y) {
      const int step = r > 0 && y != cy - r && y != cy + r ? 2 * r : 1;
      for (int x = cx - r; x <= cx + r; x += step)
        if (x >= 0 && x < g.cols) look_at(x, y);
    }
    if (best == alive.size()) continue;
    // Anyone in a farther ring stands at least this far from `from` (cells past the grid's edge hold no one).
    float reach = std::numeric_limits<float>::infinity();
    if (cx - r - 1 >= 0) reach = std::min(reach, from.x - (g.x0 + static_cast<float>(cx - r) * g.cell));
    if (cx + r + 1 < g.cols) reach = std::min(reach, g.x0 + static_cast<float>(cx + r + 1) * g.cell - from.x);
    if (cy - r - 1 >= 0) reach = std::min(reach, from.y - (g.y0 + static_cast<float>(cy - r) * g.cell));
    if (cy + r + 1 < g.rows) reach = std::min(reach, g.y0 + static_cast<float>(cy + r + 1) * g.cell - from.y);
    if (reach > 0.0f && reach * reach > bound) break;
  }
  return best == alive.size() ? nullptr : alive[best];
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

ActorBody* search_nearest(FighterPositions& where, const std::vector<ActorBody*>& alive, const ActorBody* self,
                          engine::Vec2 from) {
  if (alive.size() >= GRID_MIN_FIGHTERS && std::isfinite(from.x) && std::isfinite(from.y)) {
    if (!where.grid.made) make_grid(where);
    if (where.grid.usable) return nearest_in_grid(where, alive, self, from);
  }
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
}  // namespace

ActorBody* find_nearest_enemy(const ActorBody* self, engine::Vec2 from, FighterRoster* registry) {
  if (!self || !registry) return nullptr;
  const std::vector<ActorBody*>& alive = registry->alive_actors_view();
  FighterPositions& where = fighter_positions(registry, alive);
  static LastNearest last;
  if (last.self == self && last.version == where.version && last.team == self->team_id &&
      std::memcmp(&last.from, &from, sizeof from) == 0)
    return last.best;
  ActorBody* best = search_nearest(where, alive, self, from);
  last = LastNearest{self, from, self->team_id, where.version, best};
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
