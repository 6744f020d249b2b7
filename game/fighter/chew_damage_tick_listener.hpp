#pragma once
// Told by a chew status after each damage tick it dealt in the name of the
// ability that started the chew.
namespace game {

class ChewDamageTickListener {
 public:
  virtual ~ChewDamageTickListener() = default;
  virtual void register_chew_damage_tick(bool is_ultimate) = 0;
};

}  // namespace game
