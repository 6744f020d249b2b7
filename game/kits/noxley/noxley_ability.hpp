#pragma once
// The notebook executioner: at every battle start a notebook is laid somewhere
// in the arena, away from the fighter when it can be. Only the fighter can take
// it; taking it starts a countdown, shown under the fighter with its music, at
// whose end every enemy still standing takes one huge hit. The fighter's death
// or the end of the battle cancels it all: one notebook and at most one
// execution per battle.
#include <string>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class AudioPlayer;
class Label;
class Panel;
}  // namespace engine

namespace game {

class FateLedgerPickup;

class NoxleyAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "NoxleyAbility";
  static constexpr const char* ANIM_UNARMED = "unarmed";
  static constexpr const char* ANIM_ARMED = "armed";
  static constexpr const char* AUDIO_VEXA_BGM = "vexa_bgm";
  static constexpr const char* AUDIO_EXECUTE = "execute_sfx";
  static constexpr const char* TAG_FATE_LEDGER_EXECUTION = "fate_ledger_execution";
  static constexpr const char* COUNTDOWN_NODE = "NoxleyCountdown";
  static constexpr int BGM_PRIORITY = 30;
  static constexpr int EXECUTE_PRIORITY = 45;
  static constexpr const char* EXECUTE_COOLDOWN_KEY = "noxley_execute";
  static constexpr double COUNTDOWN_WIDTH = 160.0;
  static constexpr double COUNTDOWN_HEIGHT = 46.0;
  static constexpr double COUNTDOWN_GAP = 20.0;
  static constexpr int COUNTDOWN_Z = 80;

  enum class State { INACTIVE, SEARCHING_NOTE, ARMED_COUNTDOWN, EXECUTED };

  NoxleyAbility() : BaseAbility(NODE_NAME) {}

  std::string fate_ledger_scene = "scenes/projectiles/fate_ledger_pickup";
  double countdown_duration = 20.0;
  double execution_damage = 9999.0;
  double spawn_edge_margin = 56.0;
  double min_spawn_distance = 300.0;
  int max_spawn_attempts = 50;
  int action_priority = 70;
  int countdown_font_size = 36;
  double bgm_volume_db = 0.0;
  double execute_volume_db = 0.0;

  ARENA_TUNABLES(NoxleyAbility, BaseAbility, ARENA_FIELD(fate_ledger_scene), ARENA_FIELD(countdown_duration),
                 ARENA_FIELD(execution_damage), ARENA_FIELD(spawn_edge_margin), ARENA_FIELD(min_spawn_distance),
                 ARENA_FIELD(max_spawn_attempts), ARENA_FIELD(action_priority), ARENA_FIELD(countdown_font_size),
                 ARENA_FIELD(bgm_volume_db), ARENA_FIELD(execute_volume_db))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  // The notebook asks when its owner touches it; true when it is taken.
  bool try_pick_up_fate_ledger(FateLedgerPickup* note);

  // Where a notebook goes: random draws in the arena kept clear of its edges, the first far enough
  // from `from`, else the farthest.
  Vec2 choose_spawn_position(Vec2 from) const;

  State get_state() const { return state_; }
  FateLedgerPickup* get_fate_ledger() const { return fate_ledger_.get(); }
  engine::Panel* get_countdown_root() const { return countdown_root_.get(); }
  engine::Label* get_countdown_label() const { return countdown_label_.get(); }
  engine::AudioPlayer* get_bgm_player() const { return bgm_player_.get(); }
  // Half the height of the fighter's picture, which puts the countdown under it.
  double image_half_height() const;

 private:
  bool can_act() const;
  bool is_valid_enemy(const ActorBody* other) const;
  void place_fate_ledger(int seq);
  void execute();
  void clean_up();
  void ensure_countdown_display();
  void set_countdown_visible(bool visible);
  void refresh_countdown();
  void stop_music();
  void play_pose(const char* animation, double lock_time);

  State state_ = State::INACTIVE;
  double countdown_remaining_ = 0.0;
  engine::Weak<FateLedgerPickup> fate_ledger_;
  engine::Weak<engine::Panel> countdown_root_;
  engine::Weak<engine::Label> countdown_label_;
  engine::Weak<engine::AudioPlayer> bgm_player_;
  // Raised by every start and clean-up, so a placement deferred from an earlier start does nothing.
  int sequence_ = 0;
};

}  // namespace game
