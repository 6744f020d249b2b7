/*
 * Builds the battle scene and runs it from the first frame to the way out. The factory makes the
 * node tree and starts decoding the fighters. On entering the tree, _ready settles the mode flags
 * and the arena rectangle, then walls, camera, captions and spawn points are derived from them.
 * Services are wired before fighters are spawned, and the battle itself starts one frame later.
 * Physics steps then drive the escape check and, in 9:16, the camera. Both exits,
 * return_to_start_screen and _exit_tree, restore the window and begin the teardown, so those two
 * steps have to bear being run twice.
 */
#include "game/stages/battle_stage.hpp"

#include <algorithm>
#include <cmath>
#include <cctype>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "engine/render/view.hpp"
#include "engine/platform/app_runner.hpp"
#include "game/battle/actor_factory.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/stages/stage_parts.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/stages/stage_parts.hpp"
#include "game/core/debug_settings.hpp"
#include "game/core/game_speed.hpp"
#include "game/core/scene_cache.hpp"
#include "game/core/window_shape.hpp"
#include "game/settings/map_settings.hpp"
#include "game/hud/kill_effect_overlay.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/hud/result_panel.hpp"
#include "game/hud/return_button.hpp"

namespace game {

using engine::Rect2;
using engine::Vec2;

namespace {

std::string format_vec(Vec2 v) { return engine::strfmt("(%.1f, %.1f)", v.x, v.y); }
std::string format_rect(Rect2 r) {
  return engine::strfmt("[P: (%.1f, %.1f), S: (%.1f, %.1f)]", r.position.x, r.position.y, r.size.x, r.size.y);
}

}  // namespace

// Decoding is started first so that it overlaps with building the nodes. The result panel goes in
// last because add_stage_nodes creates the HudLayer it hangs on; setup_battle_services later finds
// it there by the name "ResultPanel".
std::unique_ptr<BattleStage> make_battle_stage_scene() {
  auto stage = std::make_unique<BattleStage>();
  stage->prepare_fighters();
  stage_parts::add_stage_nodes(stage.get(), BattleStage::WATERMARK_TEXTURE);
  stage->get_hud_layer()->add(make_result_panel());
  return stage;
}

ARENA_REGISTER_SCENE(BattleStage::SCENE, [] { return std::unique_ptr<engine::Node>(make_battle_stage_scene().release()); });

BattleStage::BattleStage() : engine::Node2D("BattleStage") {}

// Answers from the weak handle once setup_battle_services has filled it, and otherwise falls back
// to the path lookup. The handle gives null when the node is gone, so a stale pointer is not
// returned. get_battle works the same way.
ActorRegistry* BattleStage::get_registry() const {
  if (ActorRegistry* r = registry_.get()) return r;
  return get_node_as<ActorRegistry>("SystemRoot/ActorRegistry");
}
CombatController* BattleStage::get_combat() const { return get_node_as<CombatController>("SystemRoot/CombatController"); }
BattleController* BattleStage::get_battle() const {
  if (BattleController* b = battle_.get()) return b;
  return get_node_as<BattleController>("SystemRoot/BattleController");
}
engine::Node2D* BattleStage::get_projectile_root() const { return get_node_as<engine::Node2D>("ProjectileRoot"); }
engine::Node2D* BattleStage::get_arena_root() const { return get_node_as<engine::Node2D>("ArenaRoot"); }
engine::CanvasLayer* BattleStage::get_hud_layer() const { return get_node_as<engine::CanvasLayer>("HudLayer"); }

// Gives nothing until configure_arena has run, so that a caller cannot mistake the member's
// default rectangle for the real arena. The negative growth takes the border off each side: a 750
// x 750 arena with a border of 16 leaves 718 x 718, starting at (281, 1).
std::optional<Rect2> BattleStage::playable_arena_rect() const {
  if (!arena_configured_) return std::nullopt;
  return arena_rect_.grow(static_cast<float>(-std::max(arena_border_width_, 0.0)));
}

// Reaches past the outer edge of the walls: with a border of 16 it adds 24 on each side, so a 750
// wide arena (x from 265 to 1015) tolerates x from 241 to 1039. watch_out_of_bounds tests a
// fighter's position against it, not its whole body.
Rect2 BattleStage::get_safe_bounds() const {
  return arena_rect_.grow(static_cast<float>(SAFE_BOUNDS_MARGIN_FACTOR * arena_border_width_));
}


// --- start sequence ---

namespace {
// Keeps order, duplicates and empty definitions, because _ready compares two such lists element by
// element to see whether the setup has changed.
std::vector<ConstActorDefinitionPtr> definitions_of(const std::vector<SpawnEntry>& entries) {
  std::vector<ConstActorDefinitionPtr> fighters;
  fighters.reserve(entries.size());
  for (const SpawnEntry& e : entries) fighters.push_back(e.definition);
  return fighters;
}
}  // namespace

// Without a setup prepared_ stays null, and _ready then makes the preparation itself.
void BattleStage::prepare_fighters() {
  BattleSetup* setup = BattleSetup::instance();
  if (!setup) return;
  prepared_for_ = definitions_of(setup->get_spawn_entries());
  prepared_ = std::make_unique<FighterPreparation>(prepared_for_);
}

// The order of the steps matters: configure_arena precedes everything that reads the mode flags or
// the arena rectangle, and the services are set up before any fighter is given pointers to them.
void BattleStage::_ready() {
  BattleSetup* setup = BattleSetup::instance();
  if (!setup) engine::log_warning("BattleStage: no battle setup; the arena stays empty");
  const std::vector<SpawnEntry> entries = setup ? setup->get_spawn_entries() : std::vector<SpawnEntry>{};
  // The fighters' images and sounds decode on other threads while the arena
  // is built; making the fighters takes them as they are done. A setup
  // changed since the scene was made is prepared anew.
  std::vector<ConstActorDefinitionPtr> fighters = definitions_of(entries);
  // A null prepared_ means prepare_fighters was not called or found no setup. The same fighters in
  // another order also count as a change.
  if (!prepared_ || fighters != prepared_for_) prepared_ = std::make_unique<FighterPreparation>(fighters);
  prepared_for_.clear();
  engine::rng().randomize();
  restore_game_speed(get_tree());
  if (MenuAudioController* menu_audio = MenuAudioController::instance()) menu_audio->stop_menu_bgm();
  configure_arena();
  place_walls_and_watermark();
  create_camera();
  create_return_button();
  create_portrait_captions();
  setup_battle_services();
  install_debug_tools();
  start_task(warm_start_screen());
  // Comes after create_return_button, so the stage handed over already holds its button.
  if (MenuAudioController* menu_audio = MenuAudioController::instance()) menu_audio->register_scene_buttons(this);
  spawn_actors(entries);
  // Held until the last fighter has been made, since spawning draws on the decoded images and
  // sounds.
  prepared_.reset();
  start_task(start_after_first_frame());
}

// Settles mode, size, border and rectangle, on which the rest of the start sequence depends. Only
// a team battle in 9:16 takes its size from the debug settings; a 9:16 duel still uses the duel
// map size. Each source has a default for when its singleton is missing.
void BattleStage::configure_arena() {
  BattleSetup* setup = BattleSetup::instance();
  is_multiplayer_mode_ = setup && setup->is_multiplayer_mode();
  // Duels and team battles have separate 9:16 switches, so the mode must be known before the right
  // one can be asked.
  is_9by16_mode_ = setup && (is_multiplayer_mode_ ? setup->is_multiplayer_9by16_mode() : setup->is_9by16_mode());
  StringName mode(is_multiplayer_mode_ ? MapSettings::MODE_MULTIPLAYER : MapSettings::MODE_DUEL);
  MapSettings* maps = MapSettings::instance();
  if (is_multiplayer_mode_ && is_9by16_mode_) {
    DebugSettings* debug = DebugSettings::instance();
    double side = DebugSettings::DEFAULT_9BY16_MAP_SIZE;
    arena_size_ = debug ? debug->get_multiplayer_9by16_map_size() : Vec2(side, side);
  } else if (maps) {
    arena_size_ = maps->get_map_size(mode);
  } else {
    MapSettings::Entry e = MapSettings::default_settings(mode);
    arena_size_ = Vec2(e.width, e.height);
  }
  arena_border_width_ = is_multiplayer_mode_ ? MULTIPLAYER_ARENA_BORDER_WIDTH : DUEL_ARENA_BORDER_WIDTH;
  // Centred on ARENA_CENTER whatever the size: 750 x 750 gives the corner (265, -15) and the
  // opposite corner (1015, 735).
  arena_rect_ = Rect2(ARENA_CENTER - arena_size_ * 0.5f, arena_size_);
  // From here on playable_arena_rect answers. It is set after the rectangle and the border, both
  // of which that method reads.
  arena_configured_ = true;
  if (is_9by16_mode_) shape_window(NINE_BY_SIXTEEN_WINDOW_SIZE);
}

void BattleStage::place_walls_and_watermark() {
  if (auto* watermark = get_node_as<engine::Node2D>("MapWatermark")) {
    watermark->set_position(ARENA_CENTER);
    float s = static_cast<float>(is_multiplayer_mode_ ? MULTIPLAYER_WATERMARK_SCALE : DUEL_WATERMARK_SCALE);
    watermark->set_scale(Vec2(s, s));
  }
  stage_parts::place_walls(get_arena_root(), arena_rect_, static_cast<float>(arena_border_width_));
}

// Chooses its source by the same test as configure_arena, so that zoom and arena size come from
// the same settings. In a 9:16 duel this zoom lasts only until the first physics step, when
// portrait_camera_step puts the fixed duel zoom in its place.
void BattleStage::create_camera() {
  double zoom;
  if (is_multiplayer_mode_ && is_9by16_mode_) {
    DebugSettings* debug = DebugSettings::instance();
    zoom = debug ? debug->get_multiplayer_9by16_camera_zoom() : DebugSettings::DEFAULT_9BY16_CAMERA_ZOOM;
  } else {
    StringName mode(is_multiplayer_mode_ ? MapSettings::MODE_MULTIPLAYER : MapSettings::MODE_DUEL);
    MapSettings* maps = MapSettings::instance();
    zoom = maps ? maps->get_camera_zoom(mode) : MapSettings::default_settings(mode).camera_zoom;
  }
  battle_camera_ = stage_parts::add_camera(this, ARENA_CENTER, zoom);
}

// Hands the services to one another and turns the mode into battle rules. CombatController is set
// up even when there is no BattleController; the rules and the HUD nodes are needed only by the
// latter.
void BattleStage::setup_battle_services() {
  ActorRegistry* registry = get_registry();
  BattleController* battle = get_battle();
  // Looked up once: the watch asks for them on every physics step.
  registry_ = registry;
  battle_ = battle;
  if (CombatController* combat = get_combat()) combat->setup(registry, battle);
  if (!battle) return;
  BattleRules rules;
  rules.team_battle_enabled = is_multiplayer_mode_;
  if (BattleSetup* setup = BattleSetup::instance()) rules.team_names = setup->get_active_team_names();
  // The two kill effect rules are opposites: a duel gets slow motion, a team battle gets effects
  // for the kills before the last one.
  rules.kill_effect_slow_motion = !is_multiplayer_mode_;
  rules.play_intermediate_kill_effects = is_multiplayer_mode_;
  rules.is_wheel_battle = false;
  engine::CanvasLayer* hud = get_hud_layer();
  // A missing panel or overlay is passed on as null rather than stopping the setup.
  engine::Node* panel = hud ? hud->get_child_by_name("ResultPanel") : nullptr;
  engine::Node* overlay = hud ? hud->get_child_by_name("KillEffectOverlay") : nullptr;
  battle->setup(registry, panel, overlay, std::move(rules));
}

// Needs all three: debug settings, a debug build and a registered installer module. Otherwise the
// stage runs without the tools.
void BattleStage::install_debug_tools() {
  DebugSettings* debug = DebugSettings::instance();
  if (!debug || !debug->is_debug_build() || !engine::module_registry().has(DEBUG_BATTLE_INSTALLER_PATH)) return;
  std::unique_ptr<engine::Node> node = engine::module_registry().create(DEBUG_BATTLE_INSTALLER_PATH);
  // The type is checked while the unique_ptr still owns the node, so a module of another type is
  // destroyed on return and does not enter the tree. After add_child the tree owns it and the
  // plain pointer is used for the call.
  auto* installer = dynamic_cast<DebugBattleInstaller*>(node.get());
  if (!installer) return;
  add_child(std::move(node));
  installer->install(this, get_registry(), get_arena_root(), get_projectile_root());
}

engine::Task BattleStage::warm_start_screen() {
  co_await engine::next_frame();
  // The stage may have left the tree during the awaited frame; warming the start screen would then
  // serve no one.
  if (is_inside_tree()) SceneCache::warm_scene(START_SCREEN_SCENE);
}

engine::Task BattleStage::start_after_first_frame() {
  co_await engine::next_frame();
  // The player can leave during the awaited frame. The teardown has then already begun, and a
  // battle must not be started after it.
  if (returning_to_start_) co_return;
  if (BattleController* battle = get_battle()) battle->start_battle();
}

// --- spawning ---

Vec2 BattleStage::duel_spawn_point(int team_id, Rect2 arena_rect, double border_width, double body_radius) {
  // How far from the centre a fighter may stand with its body inside the side walls.
  double room = arena_rect.size.x * 0.5 - border_width - std::max(body_radius, 0.0);
  // In a 750 wide arena with a border of 16 and a body radius of 40 the room is 375 - 16 - 40 =
  // 319, so the offset is the full 250. At a width of 400 it is 200 - 16 - 40 = 144. Negative room
  // becomes 0 and both fighters start at the centre.
  double offset = std::clamp(room, 0.0, DUEL_SPAWN_OFFSET);
  Vec2 centre = arena_rect.get_center();
  // Negative team ids go to the left along with team 0.
  float dx = static_cast<float>(team_id <= 0 ? -offset : offset);
  return centre + Vec2(dx, 0.0f);
}

// Gives each team an anchor around the centre, spreads its members in a ring around that anchor
// and finally pulls the point away from the walls. A single team keeps the centre as its anchor.
// In a 750 x 750 arena the anchor radius is 0.34 * 750 = 255.
Vec2 BattleStage::team_spawn_point(const SpawnEntry& entry, int team_count, Rect2 arena_rect, double border_width) {
  const Vec2 centre = arena_rect.get_center();
  const double r = TEAM_SPAWN_RADIUS_FACTOR * std::min(arena_rect.size.x, arena_rect.size.y);
  const int teams = std::max(team_count, 1);
  const int t = entry.team_id;
  Vec2 anchor = centre;
  if (teams == 2) {
    anchor = centre + Vec2(static_cast<float>(t == 0 ? -r : r), 0.0f);
  } else if (teams >= 3) {
    // Starts at the top, as y grows downwards, and goes clockwise on the screen. With three teams
    // and a radius of 255, team 0 is at (640, 105) and team 1, at 30 degrees, is near (861, 488).
    double phi = -engine::PI / 2.0 + engine::TAU * t / teams;
    anchor = centre + Vec2(static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi)));
  }
  const int n = std::max(entry.team_actor_count, 1);
  Vec2 point = anchor;
  // A lone member stands on the anchor itself. Of two members, index 0 stands 74 to the right of
  // it and index 1 stands 74 to the left.
  if (n > 1) {
    double theta = engine::TAU * entry.team_actor_index / n;
    point += Vec2(static_cast<float>(TEAM_MEMBER_SPREAD_RADIUS * std::cos(theta)),
                  static_cast<float>(TEAM_MEMBER_SPREAD_RADIUS * std::sin(theta)));
  }
  const Rect2 inner = arena_rect.grow(static_cast<float>(-border_width));
  // The margin gives way in small arenas: 35 percent from both sides still leaves the middle 30
  // percent of the shorter side. For 750 x 750 it is the full 110, so x runs from 391 to 889, and
  // a two-team anchor at 385 moves to 391.
  const double m = std::min(SPAWN_EDGE_MARGIN, 0.35 * std::min(inner.size.x, inner.size.y));
  const double x0 = inner.position.x + m, x1 = inner.end().x - m;
  const double y0 = inner.position.y + m, y1 = inner.end().y - m;
  // Reached when the border leaves no inner area. std::clamp needs its lower limit not to exceed
  // the upper one, so this test has to come before it.
  if (!(x0 < x1) || !(y0 < y1)) return inner.get_center();
  return Vec2(static_cast<float>(std::clamp(static_cast<double>(point.x), x0, x1)),
              static_cast<float>(std::clamp(static_cast<double>(point.y), y0, y1)));
}

void BattleStage::spawn_actors(const std::vector<SpawnEntry>& entries) {
  std::vector<int> teams;
  for (const SpawnEntry& e : entries) {
    // Counts distinct teams for the spacing: ids 0, 0, 1, 1 give two. Negative ids are not
    // counted, but an entry without a definition still is, although no fighter is made for it
    // below.
    if (e.team_id >= 0 && std::find(teams.begin(), teams.end(), e.team_id) == teams.end()) teams.push_back(e.team_id);
  }
  const stage_parts::Services services = stage_parts::find_services(this);
  for (const SpawnEntry& e : entries) {
    if (!e.definition) continue;
    Vec2 spawn = is_multiplayer_mode_
                     ? team_spawn_point(e, static_cast<int>(teams.size()), arena_rect_, arena_border_width_)
                     : duel_spawn_point(e.team_id, arena_rect_, arena_border_width_, e.definition->body_radius);
    stage_parts::spawn_fighter(services, e.definition, e.player_index, e.team_id, spawn);
  }
}

// --- the running battle ---

void BattleStage::_physics_process(double delta) {
  // portrait_camera_step uses the camera without a test of its own, so this is its guard.
  if (is_9by16_mode_ && battle_camera_) portrait_camera_step(delta);
  watch_out_of_bounds(delta);
}

// Time is counted only while a battle is active. Taking off the interval instead of zeroing the
// timer keeps the remainder, so the checks do not drift: 1.01 leaves 0.01 for the next round. One
// step makes at most one check.
void BattleStage::watch_out_of_bounds(double delta) {
  BattleController* battle = get_battle();
  ActorRegistry* registry = get_registry();
  if (!battle || !battle->is_battle_active() || !registry) return;
  out_of_bounds_timer_ += delta;
  if (out_of_bounds_timer_ < OUT_OF_BOUNDS_CHECK_INTERVAL) return;
  out_of_bounds_timer_ -= OUT_OF_BOUNDS_CHECK_INTERVAL;
  std::vector<ActorBody*> alive = registry->get_alive_actors();
  if (alive.empty()) return;
  const Rect2 safe = get_safe_bounds();
  // The pass works on weak handles because an execution or a receiver of actor_escaped may remove
  // other fighters from the list while it is being walked.
  std::vector<engine::Weak<ActorBody>> handles(alive.begin(), alive.end());
  for (const auto& handle : handles) {
    // A fighter killed earlier in this pass is skipped.
    ActorBody* actor = handle.get();
    if (!is_living(actor)) continue;
    if (actor->is_out_of_bounds_exempt()) continue;
    Vec2 p = actor->get_global_position();
    if (safe.has_point(p)) continue;
    auto* health = actor->controller<HealthController>();
    if (!health || !health->is_alive()) continue;
    engine::log_warning(engine::strfmt("[BattleStage] Actor %s at %s escaped map bounds %s - Executing!",
                                       actor->actor_id.c_str(), format_vec(p).c_str(), format_rect(safe).c_str()));
    // Receivers of the signal run before the damage and may destroy the fighter, so its health is
    // fetched again through a weak handle. The damage is the current hit points plus 9999: with
    // 100 left it is 10099.
    engine::Weak<HealthController> health_weak(health);
    actor_escaped.emit(actor, p);
    health = health_weak.get();
    if (!health) continue;
    // Past the damage gate: no phase, team or source test.
    health->apply_damage(health->current_hp + EXECUTION_EXTRA_DAMAGE, nullptr);
  }
}

// Sets the zoom anew on each step, so a changed debug value shows during the battle. It then moves
// the camera part of the way towards the mean position of the living fighters.
void BattleStage::portrait_camera_step(double delta) {
  float zoom = 0.0f;
  if (is_multiplayer_mode_) {
    DebugSettings* debug = DebugSettings::instance();
    zoom = static_cast<float>(debug ? debug->get_multiplayer_9by16_camera_zoom()
                                    : DebugSettings::DEFAULT_9BY16_CAMERA_ZOOM);
  } else {
    zoom = static_cast<float>(DUEL_CAMERA_FIXED_ZOOM);
  }
  battle_camera_->set_zoom(Vec2(zoom, zoom));
  ActorRegistry* registry = get_registry();
  if (!registry) return;
  Vec2 sum;
  int count = 0;
  for (ActorBody* a : registry->get_alive_actors()) {
    if (a->is_queued_for_deletion()) continue;
    sum += a->get_global_position();
    ++count;
  }
  // With nobody left the camera stays where it is; this also keeps the division below from having
  // a zero divisor.
  if (count == 0) return;
  Vec2 target = sum / static_cast<float>(count);
  const Vec2 c = ARENA_CENTER, half = PORTRAIT_CAMERA_HALF_RANGE;
  // The centre may move 190 sideways and 100 up or down, that is x from 450 to 830 and y from 260
  // to 460. A mean at (900, 300) gives the target (830, 300).
  target.x = std::clamp(target.x, c.x - half.x, c.x + half.x);
  target.y = std::clamp(target.y, c.y - half.y, c.y + half.y);
  Vec2 pos = battle_camera_->get_position();
  // Covers the share 8 * delta of the remaining distance, so the camera slows down as it gets
  // near. At 1/60 s that is about 0.133: from x 640 towards 830 the first step is about 25.
  battle_camera_->set_position(pos + (target - pos) * static_cast<float>(PORTRAIT_CAMERA_FOLLOW_RATE * delta));
}

// The view size chosen here is only a fallback for when the engine reports none. The padding is
// doubled because draw_arena adds it to the whole width and height, which makes 256 on each side.
void BattleStage::_draw(engine::Canvas& canvas) {
  Vec2 view = is_9by16_mode_ ? NINE_BY_SIXTEEN_VIEWPORT_SIZE : (is_multiplayer_mode_ ? MULTIPLAYER_VIEWPORT_SIZE : DUEL_VIEWPORT_SIZE);
  stage_parts::draw_arena(canvas, battle_camera_, ARENA_CENTER, view, static_cast<float>(2.0 * BACKGROUND_DRAW_PADDING),
                          arena_rect_, static_cast<float>(arena_border_width_),
                          engine::Color::from_html(ARENA_BACKGROUND_COLOR));
}

// --- ways out ---

void BattleStage::create_return_button() {
  // The portrait picture has no button, and return_button_ stays null; the cancel action still
  // leads out.
  if (is_9by16_mode_) return;
  return_button_ = add_return_button(get_hud_layer(), [this] { return_to_start_screen(); }, this);
}

void BattleStage::_unhandled_input(engine::InputEvent& event) {
  if (returning_to_start_ || event.handled) return;
  if (!event.is_action_cancel()) return;
  // Marked before leaving, so that later receivers of the same event can see it has been used.
  event.handled = true;
  return_to_start_screen();
}

// The flag is raised first and not lowered again, so a button press and a cancel action together
// cause one scene change. It also stops start_after_first_frame from starting the battle.
void BattleStage::return_to_start_screen() {
  if (returning_to_start_) return;
  returning_to_start_ = true;
  restore_window();
  engine::SceneTree* tree = get_tree();
  // Exactly normal speed (not the debug target speed), whatever slowed it.
  if (tree) tree->time_scale().reset();
  if (BattleController* battle = get_battle()) battle->begin_teardown();
  if (BattleSetup* setup = BattleSetup::instance()) setup->reset_duel();
  SceneCache::change_to(tree, START_SCREEN_SCENE);
}

// Covers leaving the tree by a way other than return_to_start_screen. After that method it runs
// too: restore_window then does nothing, and begin_teardown is called a second time.
void BattleStage::_exit_tree() {
  restore_window();
  if (BattleController* battle = get_battle()) battle->begin_teardown();
}

void BattleStage::shape_window(Vec2 size) {
  if (SceneCache::is_mobile_platform()) return;
  // The flag records only a resize that succeeded, so restore_window leaves a window alone that
  // this stage has not changed.
  if (resize_window(size)) window_reshaped_ = true;
}

void BattleStage::restore_window() {
  if (!window_reshaped_) return;
  window_reshaped_ = false;
  resize_window(NORMAL_WINDOW_SIZE);
}

// --- portrait captions ---

engine::Color BattleStage::parse_caption_color(const std::string& text, engine::Color fallback) {
  if (text.empty()) return fallback;
  std::string t = text;
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // plain chars of non-ASCII text can have.
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  static const struct {
    const char* name;
    const char* hex;
  } names[] = {{"white", "#ffffff"}, {"black", "#000000"}, {"red", "#ff0000"},     {"green", "#00ff00"},
               {"blue", "#0000ff"},  {"yellow", "#ffff00"}, {"cyan", "#00ffff"},   {"magenta", "#ff00ff"},
               {"orange", "#ffa500"}, {"gray", "#bebebe"},  {"grey", "#bebebe"},   {"pink", "#ffc0cb"},
               {"purple", "#a020f0"}, {"gold", "#ffd700"},  {"transparent", "#ffffff00"}};
  for (const auto& n : names)
    if (t == n.name) return engine::Color::from_html(n.hex);
  // A hex form with or without '#' and alpha; anything else is unreadable.
  std::string hex = t[0] == '#' ? t.substr(1) : t;
  // Doubles each digit of a short form: "f80" becomes "ff8800" and "f80c" becomes "ff8800cc".
  if (hex.size() == 3 || hex.size() == 4) {
    std::string longer;
    for (char c : hex) longer += std::string(2, c);
    hex = longer;
  }
  // Negative components cannot come from hex digits, so getting this value back means the text was
  // unreadable, even where the fallback is itself an ordinary colour.
  engine::Color bad(-1.0f, -1.0f, -1.0f, -1.0f);
  engine::Color c = engine::Color::from_html(hex.c_str(), bad);
  return c == bad ? fallback : c;
}

// The label is a 1000 x 60 box with its text centred both ways. Its position is the top left
// corner, half the box away from the centre, so size and offset must be changed together. A centre
// of (640, -70) puts the corner at (140, -100).
void BattleStage::add_caption(engine::Node2D* root, const std::string& text, Vec2 centre, int font_size,
                              engine::Color color, int outline_size, engine::Color outline_color) {
  auto* label = root->make_child<engine::Label2D>(StringName("Caption"));
  engine::TextStyle style;
  style.font_size = font_size;
  style.color = color;
  style.outline_size = outline_size;
  style.outline_color = outline_color;
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  label->set_style(style);
  label->set_text(text);
  label->set_size(Vec2(1000.0f, 60.0f));
  label->set_position(centre - Vec2(500.0f, 30.0f));
}

void BattleStage::create_portrait_captions() {
  if (!is_9by16_mode_) return;
  // Hangs on the stage and not on the HudLayer: the offsets are world units from ARENA_CENTER, and
  // the captions follow the camera's zoom and movement along with the arena.
  auto* root = make_child<engine::Node2D>(StringName("NineBySixteenMapTextRoot"));
  root->set_z_index(0);
  const Vec2 c = ARENA_CENTER;
  const engine::Color white = engine::Color::white(), black = engine::Color::black();
  BattleSetup* setup = BattleSetup::instance();
  if (!is_multiplayer_mode_) {
    auto name_of = [setup](int player) {
      ConstActorDefinitionPtr def = setup ? setup->get_player_definition(player) : nullptr;
      std::string name = def ? def->display_name : std::string();
      // A missing setup, definition or display name gives the player's number counted from one, so
      // a duel without any names reads "P1 VS P2".
      return name.empty() ? engine::strfmt("P%d", player + 1) : name;
    };
    add_caption(root, engine::strfmt("%s VS %s", name_of(0).c_str(), name_of(1).c_str()), c + Vec2(0, -430), 60, white,
                8, black);
  }
  DebugSettings* debug = DebugSettings::instance();
  if (debug && debug->is_9by16_preset_text_visible()) {
    const engine::Color gold = engine::Color::from_html("#ffd76a");
    add_caption(root, "游戏：《碰碰乱斗》实机演示", c + Vec2(0, -510), 30, gold, 5, black);
    add_caption(root, "(早期开发版本，不代表最终效果)", c + Vec2(0, -475), 26, gold, 5, black);
    add_caption(root, "碰碰乱斗日常系列", c + Vec2(0, 405), 55, white, 8, black);
    add_caption(root, "作者： 碰碰乱斗制作组", c + Vec2(0, 470), 35, white, 6, black);
    add_caption(root, "(游戏已正式发布，现在开玩！)", c + Vec2(0, 515), 45, engine::Color::from_html("#ff4444"), 6,
                black);
  }
  if (is_multiplayer_mode_ && debug) {
    // Missing keys fall back to the centre, size 30, white text and a black outline of 5; an entry
    // with no text is skipped. Only team battles show these captions.
    for (const engine::Value& v : debug->get_multiplayer_9by16_custom_texts()) {
      const engine::ValueMap& m = v.as_map();
      std::string text = m.get("text").as_string();
      if (text.empty()) continue;
      Vec2 offset(static_cast<float>(m.get("offset_x").as_real(0.0)), static_cast<float>(m.get("offset_y").as_real(0.0)));
      add_caption(root, text, c + offset, static_cast<int>(m.get("font_size").as_int(30)),
                  parse_caption_color(m.get("font_color").as_string("#ffffff"), white),
                  static_cast<int>(m.get("outline_size").as_int(5)),
                  parse_caption_color(m.get("outline_color").as_string("#000000"), black));
    }
  }
}

}  // namespace game
