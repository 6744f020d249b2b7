/*
 * Runs a wheel match as a phase machine: _ready builds the scene and the first pair, then _process
 * drives countdown, fight and intermission until one side has no fighter left. Fights end through
 * signals: the registry's actor_died leads to on_actor_died, which scores the round, then either
 * finishes the match or starts the intermission, after which advance_next_round brings in the next
 * fighters. team_actor_paths_, character_stats_ and active_indexes_ are parallel per side, so one
 * index names both a fighter's path and its record. Fighters and scene nodes are held through weak
 * references and looked up again before use. Rosters must be read before the board is filled, and
 * the signals connected before the first spawn.
 */
#include "game/stages/wheel_battle_stage.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/fighter/wheel_round_hooks.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/core/game_speed.hpp"
#include "game/core/scene_cache.hpp"
#include "game/hud/return_button.hpp"
#include "game/hud/wheel_result_panel.hpp"
#include "game/audio/menu_audio.hpp"

namespace game {

using engine::Rect2;
using engine::Vec2;

namespace {

// Sums of 1/60 s frames fall just short of whole seconds.
constexpr double TIME_EPSILON = 1e-9;

// Guards the two-element arrays: a team_id becomes an index only after passing this test, and "1 -
// side" names the opponent only for 0 and 1.
bool is_side(int team_id) { return team_id == 0 || team_id == 1; }

}  // namespace

std::unique_ptr<WheelBattleStage> make_wheel_battle_stage_scene() {
  auto stage = std::make_unique<WheelBattleStage>();
  stage_parts::add_stage_nodes(stage.get(), WheelBattleStage::WATERMARK_TEXTURE);
  return stage;
}

// The registry's factory yields a base Node pointer, so ownership is released from the typed
// pointer and taken up again at once.
ARENA_REGISTER_SCENE(WheelBattleStage::SCENE,
                     [] { return std::unique_ptr<engine::Node>(make_wheel_battle_stage_scene().release()); });

WheelBattleStage::WheelBattleStage() : engine::Node2D("WheelBattleStage") {}

// --- start ---

void WheelBattleStage::_ready() {
  engine::rng().randomize();
  if (MenuAudioController* menu_audio = MenuAudioController::instance()) menu_audio->stop_menu_bgm();
  // Must come before the score board refreshes and the first spawns below, which read the names
  // and records filled here.
  read_team_configs();
  camera_ = stage_parts::add_camera(this, ARENA_CENTER, CAMERA_ZOOM);
  place_arena();
  engine::CanvasLayer* hud = get_hud_layer();
  return_button_ = add_return_button(hud, [this] { return_to_start_screen(); }, this, {"#4ea3ff", "#7dbcff", "#3b82cc"});
  create_countdown();
  score_board_ = add(std::make_unique<WheelScoreBoard>());
  _update_score_display();
  _update_embedded_right_panel();
  restore_game_speed(get_tree());
  if (hud) {
    std::unique_ptr<engine::Node> scene = engine::scene_registry().create(WheelResultPanel::SCENE);
    // Ownership moves only once the cast has succeeded. On another type, or on null, result_panel_
    // stays empty and show_result_later does nothing.
    if (auto* panel = dynamic_cast<WheelResultPanel*>(scene.get())) {
      scene.release();
      result_panel_ = hud->add(std::unique_ptr<WheelResultPanel>(panel));
      panel->hide_panel();
    }
  }
  // Comes after the return button and the result panel have been added, so that the pass over this
  // stage can find their buttons.
  if (MenuAudioController* menu_audio = MenuAudioController::instance()) menu_audio->register_scene_buttons(this);
  // The signals are connected and the battle started before any fighter exists, so no death or
  // damage of the first pair can be missed.
  connect_battle();
  spawn_team_member(0, 0, FIRST_POSITIONS[0]);
  spawn_team_member(1, 0, FIRST_POSITIONS[1]);
  start_countdown();
}

// Turns the battle setup into two rosters with one record per path. With fewer than two configs
// both sides keep their default names and get the default actor alone. An empty name or an empty
// roster is replaced for its own side only.
void WheelBattleStage::read_team_configs() {
  BattleSetup* setup = BattleSetup::instance();
  std::vector<TeamConfig> configs = setup ? setup->get_team_configs() : std::vector<TeamConfig>{};
  if (configs.size() >= 2) {
    for (int side = 0; side < 2; ++side) {
      if (!configs[side].name.empty()) team_names_[side] = configs[side].name;
      team_actor_paths_[side] = configs[side].actor_paths;
    }
  }
  ConstActorDefinitionPtr fallback = ActorCatalog::load_actor_definition(ActorCatalog::DEFAULT_ACTOR_PATH);
  for (int side = 0; side < 2; ++side) {
    if (team_actor_paths_[side].empty()) team_actor_paths_[side].push_back(ActorCatalog::DEFAULT_ACTOR_PATH);
    character_stats_[side].clear();
    for (const std::string& path : team_actor_paths_[side]) {
      ConstActorDefinitionPtr def = ActorCatalog::load_actor_definition(path);
      // A path that does not load is fielded as the default actor instead of being dropped, which
      // would shorten the roster.
      if (!def) def = fallback;
      WheelFighterRecord r;
      r.team_id = side;
      r.team_name = team_names_[side];
      if (def) r.actor_name = def->display_name.empty() ? def->id.str() : def->display_name;
      r.battle_name = engine::strfmt("%s-%s", r.team_name.c_str(), r.actor_name.c_str());
      r.definition = def;
      std::string frame = def ? def->portrait_frame() : std::string();
      if (!frame.empty()) r.texture = engine::load_texture(frame);
      r.is_alive = true;
      // Pushed even when the fallback failed to load too, so record i still belongs to path i.
      // has_next_fighter counts paths while the score keeping indexes records. spawn_team_member
      // turns away a record without a definition.
      character_stats_[side].push_back(std::move(r));
    }
  }
}

void WheelBattleStage::place_arena() {
  if (auto* watermark = get_node_as<engine::Node2D>("MapWatermark")) {
    watermark->set_position(ARENA_CENTER);
    watermark->set_scale(Vec2(static_cast<float>(WATERMARK_SCALE), static_cast<float>(WATERMARK_SCALE)));
  }
  // The two flags are replace_other_shapes and elastic_material: walls of another shape become
  // rectangles, and every wall gets bounce 1 and friction 0.
  stage_parts::place_walls(get_node_as<engine::Node2D>("ArenaRoot"), ARENA_RECT,
                           static_cast<float>(ARENA_BORDER_WIDTH), {true, true});
}

void WheelBattleStage::create_countdown() {
  auto* label = make_child<engine::Label2D>(engine::StringName("CountdownLabel"));
  engine::TextStyle style;
  style.font_size = 150;
  style.bold = true;
  style.color = engine::Color::from_html("#ffd76a");
  style.outline_size = 14;
  style.outline_color = engine::Color::black();
  style.h_align = engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  label->set_style(style);
  label->set_size(Vec2(700.0f, 240.0f));
  // The offset is half of the 700 x 240 label, which puts its corner at (140, 240) and its middle
  // on the arena's centre. Change the size and the offset together.
  label->set_position(ARENA_CENTER - Vec2(350.0f, 120.0f));
  label->set_z_index(1500);
  label->hide();
  countdown_label_ = label;
  auto* player = make_child<engine::AudioPlayer>(engine::StringName("CountdownAudioPlayer"));
  player->set_bus("Master");
  player->set_stream(engine::AudioStream::load(COUNTDOWN_SOUND));
  countdown_player_ = player;
}

void WheelBattleStage::connect_battle() {
  const stage_parts::Services s = services();
  if (s.combat) s.combat->setup(s.registry, s.battle);
  if (s.battle) {
    BattleRules rules;
    rules.team_battle_enabled = true;
    rules.team_names = {team_names_[0], team_names_[1]};
    rules.kill_effect_slow_motion = true;
    // Every round but the last ends in a kill that does not end the match, so intermediate kill
    // effects are switched off here.
    rules.play_intermediate_kill_effects = false;
    rules.is_wheel_battle = true;
    engine::CanvasLayer* hud = get_hud_layer();
    engine::Node* overlay = hud ? hud->get_child_by_name("KillEffectOverlay") : nullptr;
    s.battle->setup(s.registry, nullptr, overlay, std::move(rules));
    s.battle->start_battle();
  }
  if (s.registry) s.registry->actor_died.connect([this](ActorBody* a) { on_actor_died(a); }, this);
  if (s.combat)
    s.combat->damage_dealt.connect(
        [this](ActorBody* source, ActorBody* target, double amount) { on_damage_dealt(source, target, amount); }, this);
  // Motion stays paused from here until the first countdown runs out in update_countdown.
  if (s.battle) s.battle->set_actor_motion_paused(true);
}

// Puts the fighter of one roster slot on the field; the side serves as both player index and team
// id. An index outside the roster is ignored.
void WheelBattleStage::spawn_team_member(int side, int index, Vec2 position) {
  if (index < 0 || index >= static_cast<int>(character_stats_[side].size())) return;
  const WheelFighterRecord& r = character_stats_[side][index];
  if (!r.definition) return;
  ActorBody* actor = stage_parts::spawn_fighter(services(), r.definition, side, side, position, r.battle_name);
  if (!actor) return;
  active_actors_[side] = actor;
  // Fighters enter after start_battle has run, so each one is told of the start here.
  if (AbilityController* abilities = actor->get_ability_controller()) abilities->notify_battle_started();
}

// Freezes or frees every registered body, not just the two active fighters. Velocity is zeroed
// both ways, so a released fighter starts from rest. Bodies registered after a hold are not
// covered by it, which is why start_countdown holds again after each spawn.
void WheelBattleStage::hold_fighters(bool on) {
  ActorRegistry* registry = services().registry;
  if (!registry) return;
  for (ActorBody* a : registry->get_actors()) {
    a->set_freeze(on);
    a->set_linear_velocity(Vec2());
    if (auto* movement = a->controller<MovementController>()) {
      if (on) {
        movement->stop();
      } else {
        movement->resume();
      }
    }
  }
}

// --- the rounds ---

void WheelBattleStage::start_countdown() {
  phase_ = Phase::COUNTDOWN;
  countdown_left_ = COUNTDOWN_DURATION;
  if (engine::Label2D* label = countdown_label_.get()) {
    label->set_text("3");
    label->show();
  }
  if (BattleController* battle = services().battle) battle->set_actor_motion_paused(true);
  hold_fighters(true);
  if (engine::AudioPlayer* player = countdown_player_.get(); player && player->get_stream()) {
    // Stopped first so that the sound begins anew with each countdown.
    player->stop();
    player->play();
  }
}

void WheelBattleStage::update_countdown(double delta) {
  countdown_left_ -= delta;
  engine::Label2D* label = countdown_label_.get();
  // Compared with the tolerance because a remainder such as 1e-12 would otherwise cost one more
  // frame of waiting.
  if (countdown_left_ <= TIME_EPSILON) {
    if (label) label->hide();
    phase_ = Phase::FIGHTING;
    if (BattleController* battle = services().battle) battle->set_actor_motion_paused(false);
    hold_fighters(false);
    return;
  }
  if (!label) return;
  if (countdown_left_ > 1.0 + TIME_EPSILON) {
    // Shows one less than the seconds left, rounded up: 3.5 s gives 4 - 1 = 3, and 3.0 s gives 3 -
    // 1 = 2. The last second is left for the fight text. Subtracting the tolerance keeps
    // 3.0000000001 from counting as a fourth second.
    label->set_text(engine::strfmt("%d", static_cast<int>(std::ceil(countdown_left_ - TIME_EPSILON)) - 1));
  } else {
    label->set_text("战斗！");
  }
}

void WheelBattleStage::_process(double delta) {
  switch (phase_) {
    case Phase::COUNTDOWN: update_countdown(delta); break;
    case Phase::FIGHTING:
      out_of_bounds_timer_ += delta;
      if (out_of_bounds_timer_ + TIME_EPSILON >= OUT_OF_BOUNDS_CHECK_INTERVAL) {
        // Subtracting the interval rather than zeroing the timer carries the surplus over: 1.01 s
        // leaves 0.01 s for the next check.
        out_of_bounds_timer_ -= OUT_OF_BOUNDS_CHECK_INTERVAL;
        _check_and_teleport_out_of_bounds_actors();
      }
      break;
    case Phase::INTERMISSION: update_intermission(delta); break;
    case Phase::FINISHED: break;
  }
}

// Looks at side 0 first and gives null after a double KO, when there is nobody to heal or to keep
// away from.
ActorBody* WheelBattleStage::survivor() const {
  for (int side = 0; side < 2; ++side) {
    ActorBody* a = active_actors_[side].get();
    if (is_living(a)) return a;
  }
  return nullptr;
}

bool WheelBattleStage::needs_fighter(int side) const {
  ActorBody* a = active_actors_[side].get();
  return !is_living(a);
}

bool WheelBattleStage::has_next_fighter(int side) const {
  // With three paths, index 1 still has a successor (2 < 3) while index 2 has none (3 < 3 fails).
  return active_indexes_[side] + 1 < static_cast<int>(team_actor_paths_[side].size());
}

// Marks whoever active_indexes_ points at, so it must run before advance_next_round moves the
// index on.
void WheelBattleStage::mark_beaten(int side) {
  int i = active_indexes_[side];
  if (i >= 0 && i < static_cast<int>(character_stats_[side].size())) character_stats_[side][i].is_alive = false;
}

// Credits the side's current roster entry, whichever body of that side struck, so the damage of a
// summon counts for the active fighter.
void WheelBattleStage::on_damage_dealt(ActorBody* source, ActorBody* target, double amount) {
  // Hurting oneself earns nothing.
  if (!source || source == target || !is_side(source->team_id)) return;
  int side = source->team_id;
  int i = active_indexes_[side];
  if (i >= 0 && i < static_cast<int>(character_stats_[side].size())) character_stats_[side][i].damage_dealt += amount;
}

void WheelBattleStage::on_actor_died(ActorBody* actor) {
  // Once the match is finished, later deaths must not alter the decided scores.
  if (phase_ == Phase::FINISHED || !actor || actor->is_queued_for_deletion() || !is_side(actor->team_id)) return;
  const int side = actor->team_id, other = 1 - side;
  bool side_alive = false, other_alive = false;
  if (ActorRegistry* registry = services().registry) {
    for (ActorBody* a : registry->get_alive_actors()) {
      if (a->team_id == side) side_alive = true;
      if (a->team_id == other) other_alive = true;
    }
  }
  // Registered followers and summons keep a side in the round.
  if (side_alive) return;
  if (!other_alive) {
    // Double KO: a point each, no kill.
    ++team_scores_[0];
    ++team_scores_[1];
    _update_score_display();
    mark_beaten(0);
    mark_beaten(1);
    _update_embedded_right_panel();
    round_ended.emit(-1);
  } else {
    // The round's point goes to the side still standing, whatever caused the death.
    ++team_scores_[other];
    _update_score_display();
    mark_beaten(side);
    int w = active_indexes_[other];
    // The kill goes to the active fighter's record even when a follower landed the blow, provided
    // the fighter's body still exists and is not about to be deleted.
    ActorBody* winner = active_actors_[other].get();
    if (winner && !winner->is_queued_for_deletion() && w >= 0 && w < static_cast<int>(character_stats_[other].size()))
      ++character_stats_[other][w].kills;
    _update_embedded_right_panel();
    // Emitted before the check for the end of the match, so listeners hear of the last round
    // before match_finished.
    round_ended.emit(other);
  }
  _clean_up_round_objects();
  // Checked right away so that no intermission runs when there is nobody left to send in.
  if (finish_if_a_side_is_out()) return;
  start_intermission();
}

// Returns true when it has finished the match, and callers must then stop. It runs after the death
// and again when the intermission ends, so a fighter lost in between is recorded too.
bool WheelBattleStage::finish_if_a_side_is_out() {
  std::array<bool, 2> out{false, false};
  bool marked = false;
  for (int side = 0; side < 2; ++side) {
    if (!needs_fighter(side)) continue;
    int i = active_indexes_[side];
    if (i >= 0 && i < static_cast<int>(character_stats_[side].size()) && character_stats_[side][i].is_alive) {
      character_stats_[side][i].is_alive = false;
      marked = true;
    }
    // Only reached for a side without a living fighter, so a side whose last fighter still stands
    // is not out.
    out[side] = !has_next_fighter(side);
  }
  if (marked) _update_embedded_right_panel();
  if (out[0] && out[1]) {
    finish_on_score();
  } else if (out[0] || out[1]) {
    // The side that is not out wins, whatever the scores say.
    finish_match(out[0] ? 1 : 0);
  } else {
    return false;
  }
  return true;
}

void WheelBattleStage::start_intermission() {
  phase_ = Phase::INTERMISSION;
  intermission_left_ = INTERMISSION_DURATION;
  if (BattleController* battle = services().battle) battle->set_actor_motion_paused(true);
  hold_fighters(true);
}

// Heals in slices proportional to the frame time: with 100 maximum health the rate is 100 * 0.3 /
// 2 = 15 per second, or 0.25 in a frame of 1/60 s.
void WheelBattleStage::update_intermission(double delta) {
  intermission_left_ -= delta;
  if (ActorBody* s = survivor()) {
    if (auto* health = s->controller<HealthController>())
      health->heal(health->max_hp * INTERMISSION_HEAL_FRACTION / INTERMISSION_DURATION * delta);
  }
  if (intermission_left_ <= TIME_EPSILON) advance_next_round();
}

void WheelBattleStage::advance_next_round() {
  _clean_up_round_objects();
  if (finish_if_a_side_is_out()) return;
  // Taken once, before any spawn. Asked again inside the loop, side 0 would already have its new
  // fighter, and after a double KO side 1 would be placed as if against a survivor.
  std::array<bool, 2> need{needs_fighter(0), needs_fighter(1)};
  // Stays inside the roster because the check above has ended the match for any side in need
  // without a successor.
  for (int side = 0; side < 2; ++side)
    if (need[side]) ++active_indexes_[side];
  if (BattleController* battle = services().battle) battle->set_actor_motion_paused(true);
  ActorBody* stay = survivor();
  Vec2 survivor_at = stay ? stay->get_global_position() : ARENA_CENTER;
  for (int side = 0; side < 2; ++side) {
    if (!need[side] || active_indexes_[side] >= static_cast<int>(character_stats_[side].size())) continue;
    // Two newcomers each avoid their side's fixed point, while a single newcomer avoids the
    // survivor's present position.
    Vec2 avoid = (need[0] && need[1]) ? FRESH_ROUND_AVOID[side] : survivor_at;
    spawn_team_member(side, active_indexes_[side], calculate_safe_spawn_pos(avoid));
  }
  _update_embedded_right_panel();
  start_countdown();
}

// Equal scores go to side 0: two rosters of one fighter each that fall in a double KO stand at 1
// to 1, and side 0 wins.
void WheelBattleStage::finish_on_score() { finish_match(team_scores_[1] > team_scores_[0] ? 1 : 0); }

void WheelBattleStage::finish_match(int side) {
  // Set first, so that _process stops advancing rounds and on_actor_died ignores further deaths.
  phase_ = Phase::FINISHED;
  if (BattleController* battle = services().battle) battle->set_actor_motion_paused(true);
  hold_fighters(true);
  if (engine::Label2D* label = countdown_label_.get()) label->hide();
  winner_side_ = side;
  winner_name_ = team_names_[side];
  final_stats_.clear();
  // Side 0's records come first, then side 1's, each in roster order. The list is filled before
  // match_finished so that listeners can already read it.
  for (int s = 0; s < 2; ++s) final_stats_.insert(final_stats_.end(), character_stats_[s].begin(), character_stats_[s].end());
  match_finished.emit(side);
  start_task(show_result_later());
}

engine::Task WheelBattleStage::show_result_later() {
  // Waits in game time, so slow motion stretches the delay. The panel is looked up only afterwards
  // because it may be gone by then.
  co_await engine::wait_seconds(FINISH_DELAY, engine::TimeMode::Game);
  if (WheelResultPanel* panel = result_panel_.get()) panel->show_result(winner_name_, final_stats_);
}

// --- spawn points ---

Rect2 WheelBattleStage::spawn_area() {
  // Shrinks each edge by 16 + 100 = 116, leaving x from 231 to 749 and y from 101 to 619.
  return ARENA_RECT.grow(static_cast<float>(-(ARENA_BORDER_WIDTH + SPAWN_EDGE_MARGIN)));
}

Vec2 WheelBattleStage::calculate_safe_spawn_pos(Vec2 avoid) {
  const Rect2 area = spawn_area();
  Vec2 best;
  // Below any real distance, so the first candidate is always kept and the result is never the
  // unset vector.
  double best_distance = -1.0;
  for (int i = 0; i < SAFE_SPAWN_TRIES; ++i) {
    Vec2 p(static_cast<float>(engine::rng().randf_range(area.position.x, area.end().x)),
           static_cast<float>(engine::rng().randf_range(area.position.y, area.end().y)));
    double d = (p - avoid).length();
    // With `avoid` at the arena's centre even a corner of the area is only about 366 away, so few
    // candidates reach 250 and the farthest one often has to serve.
    if (d >= SAFE_SPAWN_DISTANCE) return p;
    if (d > best_distance) {
      best_distance = d;
      best = p;
    }
  }
  return best;
}

// --- drawing and the way out ---

void WheelBattleStage::_draw(engine::Canvas& canvas) {
  stage_parts::draw_arena(canvas, camera_.get(), ARENA_CENTER, VIEW_SIZE, BACKGROUND_EXTRA, ARENA_RECT,
                          static_cast<float>(ARENA_BORDER_WIDTH), engine::Color::from_html(ARENA_BACKGROUND_COLOR));
}

void WheelBattleStage::return_to_start_screen() {
  // A second press, while the scene change is under way, must not reset the setup and request the
  // change again.
  if (returning_) return;
  returning_ = true;
  engine::SceneTree* tree = get_tree();
  // Exactly normal speed (not the debug target speed), whatever slowed it.
  if (tree) tree->time_scale().reset();
  if (BattleSetup* setup = BattleSetup::instance()) setup->reset_duel();
  SceneCache::change_to(tree, START_SCREEN_SCENE);
}

// --- board ---

void WheelBattleStage::_update_score_display() {
  if (WheelScoreBoard* board = score_board_.get()) board->set_score(team_names_, team_scores_);
}

// Hands over names, records and active indexes together, so it has to follow any change to
// is_alive, kills or the active index.
void WheelBattleStage::_update_embedded_right_panel() {
  if (WheelScoreBoard* board = score_board_.get()) board->set_rows(team_names_, character_stats_, active_indexes_);
}

}  // namespace game
