#pragma once
// The battle's phase keeper, which every other part consults, and the battle
// flow of duels and team melees: it hears every death of a registered fighter,
// plays the kill effect, decides when the battle is over (while no
// presentation lock is held), resolves it, plays the winner's victory sound,
// opens the result panel and, when the stage is left, tears the battle down.
// In a wheel battle it handles deaths and kill effects only: the wheel stage
// decides the end of its match.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/battle_state.hpp"

namespace game {

class AbilityController;
class ActorBody;
class ActorRegistry;
class StatusController;

// What is known of a fighter, kept for when its body is gone (the last fighter
// to die, or the winner handed to the result panel). Empty when nothing is known.
struct FighterInfo {
  std::optional<int> player_index;
  std::string display_name;
  std::shared_ptr<engine::Texture> texture;
  std::optional<int> team_id;

  bool empty() const { return !player_index && display_name.empty() && !texture && !team_id; }
  static FighterInfo of(const ActorBody* actor);
};

// The kill effect the controller starts at each death (the HUD's overlay).
class KillEffectPlayer {
 public:
  virtual ~KillEffectPlayer() = default;
  // Starts one effect and returns at once; it runs on by itself.
  virtual void play_kill_effect(bool use_slow_motion) = 0;
};

// The end-of-battle screen (the HUD's result panel).
class ResultDisplay {
 public:
  virtual ~ResultDisplay() = default;
  // `text_override` empty: the panel composes the duel text itself.
  virtual void show_result_info(ActorBody* winner, const FighterInfo& winner_info, const std::string& text_override,
                                bool no_survivors) = 0;
  virtual void hide_panel() = 0;
};

// How a battle is run; the stage fills it from the battle setup.
struct BattleRules {
  bool team_battle_enabled = false;
  std::vector<std::string> team_names;  // by team id
  bool kill_effect_slow_motion = true;  // only outside team rules
  bool play_intermediate_kill_effects = false;  // kept; nothing depends on it
  bool is_wheel_battle = false;
};

class BattleController : public BattleState {
 public:
  static constexpr const char* BATTLE_AUDIO_GROUP = "battle_audio_players";
  static constexpr const char* REPOSTER_ID = "voxelon_zintu";
  static constexpr int VICTORY_PRIORITY = 50;
  static constexpr const char* VICTORY_COOLDOWN_KEY = "winner_victory";
  static constexpr double VICTORY_COOLDOWN = 0.5;
  static constexpr double RESULT_DELAY = 0.6;  // game seconds

  BattleController() : BattleState("BattleController") {}

  // `result_panel` and `kill_effect_overlay` are nodes offering ResultDisplay
  // and KillEffectPlayer; either may be null. Returns any phase to READY; the
  // pause flag, the lock count and the last-deceased record are kept.
  void setup(ActorRegistry* registry, engine::Node* result_panel, engine::Node* kill_effect_overlay = nullptr,
             BattleRules rules = {});
  void start_battle();

  // Presentation locks hold the end of the battle (a bomb's explosion, ...).
  void begin_presentation() override { ++presentation_lock_count_; }
  void end_presentation() override;
  int get_presentation_lock_count() const { return presentation_lock_count_; }

  // The end sequence; ignored unless ACTIVE.
  void end_battle(ActorBody* winner, const FighterInfo& winner_info = {}, bool no_survivors = false);
  void begin_teardown();
  void stop_all_battle_audio();

  // The first frame of the fighter's default animation (else of its first
  // animation); none when it is missing, has no frames or the chosen animation none.
  static std::shared_ptr<engine::Texture> get_actor_texture(const ActorBody* actor);

  // The text handed to the result panel: empty outside team rules, else
  // "%s获胜！" with the winning team's name, or "平局！" without a team.
  std::string compose_result_text(ActorBody* winner, const FighterInfo& winner_info) const;
  // The winner's team while its body stands, else the remembered team; none for a draw.
  std::optional<int> get_winning_team(ActorBody* winner, const FighterInfo& winner_info) const;
  // The team's name under the rules, else "N队" (N from 1).
  std::string get_team_name(int team) const;

  ActorBody* get_last_deceased_actor() const;
  const FighterInfo& get_last_deceased_info() const { return last_deceased_info_; }
  bool is_team_battle() const { return rules_.team_battle_enabled; }
  bool is_wheel_battle() const { return rules_.is_wheel_battle; }
  const BattleRules& rules() const { return rules_; }

  // How the battle was resolved (valid once the end sequence began).
  struct Outcome {
    bool resolved = false;
    engine::Weak<ActorBody> winner;
    FighterInfo winner_info;
    bool no_survivors = false;
    bool panel_shown = false;
    std::string result_text;  // as handed to the panel (set when it opens)
  };
  const Outcome& get_outcome() const { return outcome_; }

  engine::Signal<> battle_started;
  // The battle has just been decided (after the resolve hooks, before the victory sound).
  engine::Signal<ActorBody*> battle_resolved;
  // The end sequence is over and the result panel is open; the winner or null.
  engine::Signal<ActorBody*> battle_ended;
  // A kill effect was started for this fighter, with or without slow motion.
  engine::Signal<ActorBody*, bool> kill_effect_started;

 private:
  void on_actor_died(ActorBody* actor);
  bool kill_effect_allowed(ActorBody* actor) const;
  // The end check after a death or a lock release; team rules after deaths of a team battle.
  void check_battle_end(bool team_rules);
  void notify_fighters(void (AbilityController::*ability_hook)(), void (StatusController::*status_hook)(),
                       bool dead_only);
  engine::Task end_sequence(engine::Weak<ActorBody> winner, FighterInfo winner_info, bool no_survivors);

  engine::Weak<ActorRegistry> registry_;
  engine::Weak<engine::Node> result_panel_;
  engine::Weak<engine::Node> kill_effect_overlay_;
  engine::ConnectionId died_connection_ = 0;
  BattleRules rules_;
  int presentation_lock_count_ = 0;
  engine::Weak<ActorBody> last_deceased_;
  FighterInfo last_deceased_info_;
  Outcome outcome_;
};

}  // namespace game
