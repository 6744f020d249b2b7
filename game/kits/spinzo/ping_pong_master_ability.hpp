#pragma once
// The ping-pong master keeps exactly one ball in play. He serves it at the
// nearest enemy, and every time it comes back to him he swings his paddle and
// drives it at the nearest enemy again, faster each time. Once a second he looks
// after it: a lost ball is served anew, one that left the arena is destroyed and
// served anew. Between strokes he faces the nearest enemy.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/kits/spinzo/spinzo_keys.hpp"

namespace game {

class PingPongMasterAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "PingPongMasterAbility";
  static constexpr double OUT_OF_BOUNDS_CHECK_INTERVAL = 1.0;
  static constexpr double OUT_OF_BOUNDS_MARGIN = 64.0;
  static constexpr double SERVE_GAP = 6.0;
  static constexpr double FALLBACK_BODY_RADIUS = 42.0;

  PingPongMasterAbility() : BaseAbility(NODE_NAME) {}

  std::string projectile_scene = spinzo_keys::BALL_SCENE;
  double projectile_damage = 25.0;
  double projectile_radius = 14.0;
  double launch_speed = 1250.0;
  double rally_speed_bonus = 200.0;
  double max_ball_speed = 5000.0;
  StringName swing_animation = "swing";
  double swing_animation_lock = 0.18;
  int swing_animation_priority = 9;
  bool mirror_when_target_left = true;
  std::vector<StringName> paddle_audio_keys = {"paddle_1", "paddle_2", "paddle_3"};

  ARENA_TUNABLES(PingPongMasterAbility, BaseAbility, ARENA_FIELD(projectile_scene), ARENA_FIELD(projectile_damage),
                 ARENA_FIELD(projectile_radius), ARENA_FIELD(launch_speed), ARENA_FIELD(rally_speed_bonus),
                 ARENA_FIELD(max_ball_speed), ARENA_FIELD(swing_animation), ARENA_FIELD(swing_animation_lock),
                 ARENA_FIELD(swing_animation_priority), ARENA_FIELD(mirror_when_target_left),
                 ARENA_FIELD(paddle_audio_keys))

  void teardown() override;
  void on_battle_started() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;

  // The ball in play, or nullptr.
  engine::Node* get_ball() const { return ball_.get(); }
  double get_check_timer() const { return check_timer_; }

 private:
  bool can_act() const;
  ActorBody* find_target() const;
  void check_ball();
  void serve();
  void spawn_ball(Vec2 target_pos);
  void on_owner_touched(engine::ObjectId ball_id);
  void stroke(Vec2 aimed_point);
  void play_paddle_sound();
  void remove_ball();

  engine::Weak<engine::Node> ball_;
  double check_timer_ = 0.0;
};

}  // namespace game
