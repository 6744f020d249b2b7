/*
 * Drives a battle through its phases: setup() makes it READY, start_battle() ACTIVE, end_battle()
 * RESOLVED and begin_teardown() TEARDOWN. A death reported by the registry, or the release of the
 * last presentation lock, leads to check_battle_end(), which hands a decided battle to
 * end_battle(). That runs the fighters' hooks and starts end_sequence(), a task that waits out the
 * victory sound and then opens the panel. Fighters are held weakly across hooks, signals and
 * waits, since any of these may outlast a body.
 */
#include "game/battle/battle_controller.hpp"

#include <algorithm>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/result_texts.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"

namespace game {

// Null gives an empty record. The name falls back to the actor id when the definition is missing
// or has no display name, and a body already queued for deletion yields no texture.
FighterInfo FighterInfo::of(const ActorBody* actor) {
  FighterInfo info;
  if (!actor) return info;
  info.player_index = actor->player_index;
  const ActorDefinition* def = actor->definition.get();
  info.display_name = (def && !def->display_name.empty()) ? def->display_name : actor->actor_id.str();
  info.texture = BattleController::get_actor_texture(actor);
  info.team_id = actor->team_id;
  return info;
}

void BattleController::setup(ActorRegistry* registry, engine::Node* result_panel, engine::Node* kill_effect_overlay,
                             BattleRules rules) {
  ActorRegistry* previous = registry_.get();
  // Another registry, or null, cuts the old connection first. The same registry keeps its
  // connection, because a second one would handle each death twice.
  if (previous && previous != registry && died_connection_) {
    previous->actor_died.disconnect(died_connection_);
    died_connection_ = 0;
  }
  registry_ = registry;
  result_panel_ = result_panel;
  kill_effect_overlay_ = kill_effect_overlay;
  rules_ = std::move(rules);
  phase_ = BattlePhase::READY;
  if (registry && !(died_connection_ && previous == registry)) {
    died_connection_ = registry->actor_died.connect([this](ActorBody* actor) { on_actor_died(actor); }, this);
  }
  // The cast yields null both for a missing node and for one that does not offer ResultDisplay, so
  // either simply goes without a panel.
  if (auto* panel = dynamic_cast<ResultDisplay*>(result_panel_.get())) panel->hide_panel();
}

void BattleController::start_battle() {
  if (phase_ == BattlePhase::TEARDOWN) return;
  // The phase changes before the fighters are notified, so a death caused by one of their start
  // hooks can already end the battle.
  phase_ = BattlePhase::ACTIVE;
  if (auto* panel = dynamic_cast<ResultDisplay*>(result_panel_.get())) panel->hide_panel();
  if (ActorRegistry* registry = registry_.get()) {
    for (ActorBody* actor : registry->get_actors()) {
      engine::Weak<ActorBody> weak(actor);
      if (auto* movement = actor->controller<MovementController>()) movement->resume();
      if (!weak) continue;
      if (auto* abilities = actor->get_ability_controller()) abilities->notify_battle_started();
    }
  }
  battle_started.emit();
}

void BattleController::end_presentation() {
  // Deaths under a lock do not end the battle, so the last release repeats the check: with two
  // locks held, the first release goes from 2 to 1 and does nothing, the second reaches 0 and
  // checks. An unmatched release leaves the count at 0.
  presentation_lock_count_ = std::max(0, presentation_lock_count_ - 1);
  if (phase_ == BattlePhase::ACTIVE && presentation_lock_count_ == 0 && !rules_.is_wheel_battle) check_battle_end(false);
}

ActorBody* BattleController::get_last_deceased_actor() const { return last_deceased_.get(); }

// Fighters with another id, or without a definition, are allowed at once. If a team has three such
// bodies, the first two falls are refused because a living teammate with the same id is found, and
// the third is allowed.
bool BattleController::kill_effect_allowed(ActorBody* actor) const {
  if (!actor || !actor->definition) return true;
  if (actor->definition->id != StringName(REPOSTER_ID)) return true;
  ActorRegistry* registry = registry_.get();
  if (!registry) return true;
  // Only the fall of the last of a team's reposter bodies is marked.
  for (ActorBody* other : registry->get_alive_actors()) {
    // The fallen body is passed over in case the roster still lists it as living; it would
    // otherwise veto its own effect.
    if (other == actor || !other->definition) continue;
    if (other->definition->id == actor->definition->id && other->team_id == actor->team_id) return false;
  }
  return true;
}

void BattleController::on_actor_died(ActorBody* actor) {
  if (phase_ == BattlePhase::TEARDOWN) return;
  engine::Weak<ActorBody> weak(actor);
  // Recorded before the end check, which falls back on this fighter when nobody is left alive.
  if (actor && !actor->is_queued_for_deletion()) {
    last_deceased_ = actor;
    last_deceased_info_ = FighterInfo::of(actor);
  }
  if (auto* overlay = dynamic_cast<KillEffectPlayer*>(kill_effect_overlay_.get())) {
    if (kill_effect_allowed(weak.get())) {
      bool slow = rules_.kill_effect_slow_motion && !rules_.team_battle_enabled;
      overlay->play_kill_effect(slow);
      kill_effect_started.emit(weak.get(), slow);
    }
  }
  if (rules_.is_wheel_battle) return;
  check_battle_end(rules_.team_battle_enabled);
}

void BattleController::check_battle_end(bool team_rules) {
  if (phase_ != BattlePhase::ACTIVE || presentation_lock_count_ > 0) return;
  ActorRegistry* registry = registry_.get();
  std::vector<ActorBody*> alive = registry ? registry->get_alive_actors() : std::vector<ActorBody*>{};
  // Team rules count every team id; otherwise a negative id is no team at all.
  std::vector<int> teams;
  for (ActorBody* a : alive) {
    // With living team ids 0, 0 and -1, the plain rules list one team and the battle is over; team
    // rules list both 0 and -1, and it goes on.
    if (!team_rules && a->team_id < 0) continue;
    if (std::find(teams.begin(), teams.end(), a->team_id) == teams.end()) teams.push_back(a->team_id);
  }
  bool over = team_rules ? teams.size() <= 1 : (alive.size() <= 1 || teams.size() <= 1);
  if (!over) return;
  // The first survivor in registration order stands for its whole team, and its live body makes a
  // remembered record unnecessary. With no survivors, the last fighter to die is passed on
  // instead, along with the record kept of it.
  if (!alive.empty()) {
    end_battle(alive.front(), {}, false);
  } else {
    end_battle(last_deceased_.get(), last_deceased_info_, true);
  }
}

void BattleController::end_battle(ActorBody* winner, const FighterInfo& winner_info, bool no_survivors) {
  if (phase_ != BattlePhase::ACTIVE) return;
  // Leaving ACTIVE before the hooks run means a death they cause stops at the phase test in
  // check_battle_end(), so the battle is decided once.
  phase_ = BattlePhase::RESOLVED;
  if (winner && winner->is_queued_for_deletion()) winner = nullptr;
  engine::Weak<ActorBody> winner_weak(winner);
  outcome_ = Outcome{};
  outcome_.resolved = true;
  outcome_.winner = winner_weak;
  outcome_.winner_info = winner_info;
  outcome_.no_survivors = no_survivors;
  notify_fighters(&AbilityController::notify_battle_resolved, &StatusController::notify_battle_resolved, false);
  // This round reaches only the fallen, and starts after the resolve hooks have gone through the
  // whole roster.
  notify_fighters(&AbilityController::notify_battle_ended, &StatusController::notify_battle_ended, true);
  battle_resolved.emit(winner_weak.get());
  start_task(end_sequence(winner_weak, winner_info, no_survivors));
}

// The arguments are taken by value because the task runs on after end_battle() has returned, when
// references to its locals would dangle.
engine::Task BattleController::end_sequence(engine::Weak<ActorBody> winner, FighterInfo winner_info, bool no_survivors) {
  engine::Weak<engine::AudioPlayer> victory;
  if (ActorBody* w = winner.get()) {
    if (auto* audio = w->controller<AudioController>()) {
      victory = audio->submit_request(
          AudioRequest::from_key(audio, "victory", VICTORY_PRIORITY, VICTORY_COOLDOWN_KEY, VICTORY_COOLDOWN));
    }
  }
  // There is no player when the winner is gone, has no audio controller or got none for its
  // request; a single frame then passes in place of the sound.
  if (victory) {
    // The player goes with the winner's body if that is freed first.
    while (engine::AudioPlayer* p = victory.get()) {
      if (!p->is_playing() || p->is_queued_for_deletion()) break;
      co_await engine::next_frame();
    }
  } else {
    co_await engine::next_frame();
  }
  // Game time: a slow motion still running stretches this wait.
  co_await engine::wait_seconds(RESULT_DELAY, engine::TimeMode::Game);
  // The winner is looked up afresh after the waits. If its body is gone or on its way out, the
  // text and the panel have only `winner_info` to go by.
  ActorBody* w = winner.get();
  if (w && w->is_queued_for_deletion()) w = nullptr;
  outcome_.result_text = compose_result_text(w, winner_info);
  if (auto* panel = dynamic_cast<ResultDisplay*>(result_panel_.get())) {
    panel->show_result_info(w, winner_info, outcome_.result_text, no_survivors);
    outcome_.panel_shown = true;
  }
  battle_ended.emit(w);
}

std::optional<int> BattleController::get_winning_team(ActorBody* winner, const FighterInfo& winner_info) const {
  // A standing body settles the answer even with a negative id: team -1 gives none, and the
  // remembered record is not consulted.
  if (winner && !winner->is_queued_for_deletion()) return winner->team_id >= 0 ? std::optional<int>(winner->team_id) : std::nullopt;
  if (winner_info.team_id && *winner_info.team_id >= 0) return winner_info.team_id;
  return std::nullopt;
}

std::string BattleController::get_team_name(int team) const {
  std::string name;
  // With two names, team 2 lies past the list and is shown by number as 3; an empty name is
  // treated the same way.
  if (team >= 0 && team < static_cast<int>(rules_.team_names.size())) name = rules_.team_names[team];
  if (name.empty()) name = engine::strfmt(result_texts::UNNAMED_TEAM_FORMAT, team + 1);
  return name;
}

std::string BattleController::compose_result_text(ActorBody* winner, const FighterInfo& winner_info) const {
  if (!rules_.team_battle_enabled) return {};
  std::optional<int> team = get_winning_team(winner, winner_info);
  // The draw text is for a missing or negative team. A battle without survivors can still name a
  // team, since the last fighter to die is passed as the winner.
  if (!team) return result_texts::DRAW;
  return engine::strfmt(result_texts::TEAM_WINS_FORMAT, get_team_name(*team).c_str());
}

void BattleController::begin_teardown() {
  if (phase_ == BattlePhase::TEARDOWN) return;
  stop_all_battle_audio();
  // Set before the hooks so that on_actor_died() ignores any death they cause. From here
  // start_battle() refuses as well, until setup() returns the phase to READY.
  phase_ = BattlePhase::TEARDOWN;
  notify_fighters(&AbilityController::notify_battle_teardown, &StatusController::notify_battle_teardown, false);
}

// One walk serves every battle notification: the caller picks the matching hook of each
// controller. `dead_only` is tested when a fighter's turn comes, so an earlier hook can change who
// qualifies.
void BattleController::notify_fighters(void (AbilityController::*ability_hook)(),
                                       void (StatusController::*status_hook)(), bool dead_only) {
  ActorRegistry* registry = registry_.get();
  if (!registry) return;
  // The roster is copied into weak references first, because a hook may free fighters or register
  // new ones; those who join during the walk are not notified.
  std::vector<engine::Weak<ActorBody>> actors;
  for (ActorBody* a : registry->get_actors()) actors.emplace_back(a);
  // Each fighter's abilities, then its statuses; one that is freed meanwhile is skipped.
  for (const auto& weak : actors) {
    ActorBody* a = weak.get();
    if (!a || (dead_only && a->is_alive())) continue;
    if (auto* abilities = a->get_ability_controller()) (abilities->*ability_hook)();
    if (ActorBody* again = weak.get()) {
      if (auto* statuses = again->get_status_controller()) (statuses->*status_hook)();
    }
  }
}

void BattleController::stop_all_battle_audio() {
  // The current tree stands in when this controller is not inside one itself.
  engine::SceneTree* tree = get_tree() ? get_tree() : engine::SceneTree::current();
  if (!tree) return;
  for (engine::Node* node : tree->get_nodes_in_group(BATTLE_AUDIO_GROUP)) {
    if (!node || node->is_queued_for_deletion()) continue;
    // Group members that are not sound players are left alone.
    if (auto* player = dynamic_cast<engine::SoundPlayer*>(node)) {
      player->stop();
      node->queue_free();
    }
  }
}

std::shared_ptr<engine::Texture> BattleController::get_actor_texture(const ActorBody* actor) {
  if (!actor || actor->is_queued_for_deletion() || !actor->definition) return nullptr;
  const FrameSet* frames = actor->definition->sprite_frames.get();
  if (!frames || frames->order.empty()) return nullptr;
  // The test for an empty `order` above is what makes front() valid here. If the chosen animation
  // has no first frame, no other animation is tried and the result is null.
  StringName chosen = frames->has_animation(actor->definition->default_animation) ? actor->definition->default_animation
                                                                                  : frames->order.front();
  std::string path = frames->first_frame(chosen);
  if (path.empty()) return nullptr;
  return engine::load_texture(path);
}

}  // namespace game
