#pragma once
// A senior of the total station: a fighter built in code (no data file, no
// abilities) that rises out of the ground, drifts about charging its shovel
// and swings at the nearest enemy within reach, harder the longer it charged.
// It also takes the hits its station passes on. For everyone else it is an
// ordinary registered fighter of the station's team.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"

namespace engine {
class AudioPlayer2D;
class Label2D;
class Line2D;
class Node2D;
class Sprite2D;
class Texture;
class Tween;
}  // namespace engine

namespace game {

class TotalStationAbility;

class CivilSeniorPuppet : public ActorBody {
 public:
  static constexpr double BODY_RADIUS = 32.0;
  static constexpr float COLLISION_RADIUS = 28.0f;
  static constexpr float IMAGE_SCALE = 0.17f;
  static constexpr float HP_BAR_ANCHOR_Y = -58.0f;
  static constexpr int DRAW_ORDER = 20;

  enum class Pose { Default, Charge, Attack };

  CivilSeniorPuppet();
  ~CivilSeniorPuppet() override;

  // Builds the senior before it joins the scene: its own data record, the
  // station's team, controllers, hit points and HP bar.
  void setup(TotalStationAbility* p_ability, const ActorContextPtr& p_owner_context, Vec2 spawn_pos);
  // Registers with the battle's roster and contact routing (once in the tree).
  void join_battle();
  // Transferred damage: straight to its health, past the battle's gate.
  void apply_damage(ActorBody* attacker, double amount);

  void _ready() override;
  void _physics_process(double delta) override;
  void run_physics_step(BodyStepState& state, double delta) override;

  // Last hit points its health reported.
  double current_hp = 0.0;
  double max_hp = 0.0;

  bool is_emerging() const { return emerging_; }
  ActorBody* get_target() const { return target_.get(); }
  engine::Label2D* get_charge_label() const { return charge_label_.get(); }
  engine::Sprite2D* get_image() const { return image_.get(); }
  TotalStationAbility* get_ability() const;

 private:
  double move_speed() const;
  void on_hp_changed(double current, double maximum);
  void on_died();
  void hit_reaction(double amount);
  // `at`: where the senior stands now.
  void refresh_charge_label(Vec2 at);
  void show_pose(Pose pose);
  // `target_at`: where the target stands now.
  void face(ActorBody* target, Vec2 target_at, Vec2 at);
  void wander(double delta);
  void reaim(double max_turn);
  Vec2 toward_middle() const;
  void swing();
  engine::Task swing_sequence(int seq, engine::Weak<ActorBody> target, double damage, double knockback, float side);
  void land_blow(ActorBody* target, double damage, double knockback, float side);
  void knock_back(ActorBody* target, double speed, float side);
  void start_emerge();
  void advance_emerge(double delta);
  void finish_emerge();
  void burst_dirt(int count, double force);
  double drawn_height() const;

  engine::Weak<TotalStationAbility> ability_;
  ActorContextPtr owner_context_;
  engine::Weak<engine::Sprite2D> image_;
  engine::Weak<engine::Label2D> charge_label_;
  // The damage the label's text shows (none while it shows something else): formatted again only when it changes.
  std::optional<int> charge_label_damage_;
  // The charge time and top damage it was worked out from: a swinging or rising senior's charge stands still.
  double charge_label_time_ = 0.0;
  double charge_label_top_ = 0.0;
  // Where the label was last placed, and from what: while the senior's own transform and the place it
  // stands are the same, the label's local position would come out the same, so it is not worked out again.
  struct LabelPlacement {
    std::uint64_t stamp = 0;
    Vec2 at;
    Vec2 local;
    bool made = false;
  } label_placed_;
  engine::Weak<engine::AudioPlayer2D> charge_player_;
  engine::Weak<engine::Node2D> emerge_effect_;
  engine::Weak<engine::Line2D> scan_line_;
  engine::Weak<engine::Tween> flash_tween_;
  engine::Weak<engine::Tween> swing_tween_;
  engine::Weak<ActorBody> target_;
  engine::Material flash_material_;
  Pose pose_ = Pose::Default;
  bool pose_shown_ = false;
  double charge_time_ = 0.0;
  bool charge_sound_played_ = false;
  double recovery_timer_ = 0.0;
  bool swinging_ = false;
  int swing_sequence_ = 0;
  bool emerging_ = false;
  double emerge_elapsed_ = 0.0;
  double dirt_timer_ = 0.0;
  double stuck_timer_ = 0.0;
  double change_direction_timer_ = 0.0;
  Vec2 wander_direction_{1.0f, 0.0f};
  bool dead_handled_ = false;
};

}  // namespace game
