#pragma once
// A thrown card or shoe of the French gambler: it slides through the enemy's
// position and a little beyond, hitting the first enemy it touches, then lies
// on the floor, harmless and for good, until the gambler calls it back: a
// recalled card flies home to him, a recalled shoe at his target, each
// hitting the first enemy it crosses on the way, harder than on the slide.
#include <memory>

#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/string_name.hpp"
#include "engine/physics/physics_body.hpp"

namespace engine {
class Texture;
}

namespace game {

class ActorBody;
class DamageGate;

class FrenchGamblerProjectile : public engine::Area2D, public engine::Tunable {
 public:
  static constexpr const char* SCENE = "scenes/projectiles/french_gambler_projectile";
  // Projectiles sit on bit 2 and notice fighters' bodies (bit 1).
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 2;
  static constexpr std::uint32_t COLLISION_MASK = 1u << 1;
  // The hit area of a card as drawn (its 60 x 84 picture at half size).
  static constexpr float HIT_WIDTH = 30.0f;
  static constexpr float HIT_HEIGHT = 42.0f;
  static constexpr double IMAGE_SCALE = 0.5;
  static constexpr int AUDIO_PRIORITY = 10;
  static constexpr double HIT_AUDIO_COOLDOWN = 0.06;
  static constexpr double MIN_SLIDE_DURATION = 0.01;
  static constexpr double SLIDE_END_TOLERANCE = 1e-9;
  static constexpr double RECALL_TURN_RATE = 15.0;

  enum class TravelMode { SLIDING, RESTING, RECALLING };

  explicit FrenchGamblerProjectile(engine::StringName name = "FrenchGamblerProjectile");

  double slide_duration = 0.2;
  double overshoot_distance = 150.0;
  double recall_speed = 3000.0;
  double recall_arrive_distance = 14.0;
  double card_node_scale = 1.0;
  double shoe_node_scale = 0.35;
  double damage_scale = 1.0;
  double recall_card_damage_multiplier = 2.0;
  double shoe_recall_damage = 80.0;
  engine::StringName hit_audio_key = "french_card_hit";
  engine::StringName hit_audio_cooldown_key = "french_card_hit";

  ARENA_TUNABLES(FrenchGamblerProjectile, engine::Tunable, ARENA_FIELD(slide_duration),
                 ARENA_FIELD(overshoot_distance), ARENA_FIELD(recall_speed), ARENA_FIELD(recall_arrive_distance),
                 ARENA_FIELD(card_node_scale), ARENA_FIELD(shoe_node_scale), ARENA_FIELD(damage_scale),
                 ARENA_FIELD(recall_card_damage_multiplier), ARENA_FIELD(shoe_recall_damage),
                 ARENA_FIELD(hit_audio_key), ARENA_FIELD(hit_audio_cooldown_key))

  // Places it at the start, shows its picture and starts the slide through `target_position`.
  void setup(std::shared_ptr<engine::Texture> texture, engine::Vec2 start_position, engine::Vec2 target_position,
             double damage, ActorBody* owner, DamageGate* combat, bool shoe, int point);
  // Flies to `target` (a fighter or any placed node) with a new hit allowance; no target removes it.
  void start_recall(engine::Node2D* target);
  bool is_resting() const { return mode_ == TravelMode::RESTING; }

  TravelMode get_mode() const { return mode_; }
  bool is_shoe() const { return is_shoe_; }
  // What a hit would deal now: the slide's damage, or the recall's.
  double current_damage() const;

  // A slide came to rest.
  engine::Signal<FrenchGamblerProjectile*> settled;

  void _physics_process(double delta) override;

 private:
  bool is_hittable(const ActorBody* fighter) const;
  void try_hit(ActorBody* fighter);
  void on_body_entered(engine::Node* body);
  void arrive(engine::Node2D* target);
  void step_slide(double delta);
  void step_recall(double delta);

  TravelMode mode_ = TravelMode::SLIDING;
  bool set_up_ = false;
  bool is_shoe_ = false;
  int point_value_ = 0;
  double damage_amount_ = 0.0;
  bool hit_in_phase_ = false;
  engine::Vec2 slide_start_;
  engine::Vec2 slide_end_;
  double slide_elapsed_ = 0.0;
  engine::Weak<engine::Node2D> recall_target_;
  engine::Weak<ActorBody> owner_;
  engine::Weak<DamageGate> combat_;
};

}  // namespace game
