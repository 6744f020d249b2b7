#pragma once
// The glowing ball at the woofrel's mouth that grows while its laser charges.
// A child of the fighter's effect root, but placed in world coordinates, so it
// follows the mouth as the sprite spins.
#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"

namespace game {

class ActorBody;

// The mouth in world coordinates: the body centre plus `mouth_local_offset`
// turned by the global rotation of the fighter's visual root (0 without one),
// so it follows the sprite's spin rather than the aim.
engine::Vec2 woofrel_mouth_position(const ActorBody* owner, engine::Vec2 mouth_local_offset);

class WoofrelChargeOrb : public engine::Node2D {
 public:
  static constexpr int Z_INDEX = 1500;
  static constexpr double MIN_RADIUS = 7.0;

  explicit WoofrelChargeOrb(engine::StringName name = "WoofrelChargeOrb");

  engine::Vec2 mouth_local_offset{0.0f, 48.0f};
  double max_radius = 38.0;

  void setup(ActorBody* owner_actor, engine::Vec2 p_mouth_local_offset, double p_max_radius);
  void set_progress(double p_progress);
  double get_progress() const { return progress_; }
  ActorBody* get_owner_actor() const;
  // The ball's radius at the current progress (7 px at 0, `max_radius` at 1).
  double current_radius() const;

  void _process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  engine::Weak<ActorBody> owner_actor_;
  double progress_ = 0.0;
  double time_ = 0.0;
  bool set_up_ = false;
};

}  // namespace game
