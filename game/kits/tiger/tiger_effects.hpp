#pragma once
// The tiger's pictures that live on their own: the roar's sweeping arcs,
// the shrinking charge rings, the claw mark, the blood aura's circles and
// the bite's particles.
#include <memory>

#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"
#include "engine/render/line2d.hpp"
#include "game/kits/tiger/tiger_ability.hpp"

namespace game::tiger_effects {

// One roar wave: two arc lines placed at the roar point that wait, fade in,
// widen over 0.58 s and then go. At each update it asks the tiger (while it
// exists and lives) to test the opponents against its arc.
class TigerRoarWave : public engine::Node2D {
 public:
  TigerRoarWave(TigerAbility* tiger, std::shared_ptr<TigerAbility::HitRecord> record, Vec2 bearing, int index,
                double roar_range);

  void _ready() override;
  void _process(double delta) override;


 private:
  // Only updates in the process pass may share what the roar's previous wave saw.
  void update_sweep(double t, bool in_process_pass);

  engine::Weak<TigerAbility> tiger_;
  std::shared_ptr<TigerAbility::HitRecord> record_;
  Vec2 bearing_;
  int index_ = 0;
  double roar_range_ = 460.0;
  double elapsed_ = 0.0;
  double radius_ = 0.0;
  double half_angle_ = 0.0;
  engine::Line2D* outer_ = nullptr;
  engine::Line2D* core_ = nullptr;
};

// A closed circle of `segments` straight pieces round the origin of `parent`.
engine::Line2D* add_circle(engine::Node* parent, double radius, int segments, double width, engine::Color color,
                           int z);
// The five rings of a roar charge under `fx` (the tiger's effects container).
void spawn_charge_rings(engine::Node2D* fx);
// The fading claw mark where a hit landed.
void spawn_claw_mark(engine::Node* container, Vec2 at, double angle);
// The blood spray and the crunch burst of a bite.
void spawn_bite_particles(engine::Node* scene, Vec2 at);

}  // namespace game::tiger_effects
