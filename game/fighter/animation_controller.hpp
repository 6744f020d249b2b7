#pragma once
// Chooses which animation the fighter's sprite plays, holds an animation
// against weaker requests for a lock time, returns to the default animation
// when the lock ends, and drives the sprite's hit flash and purple tint.
#include "game/fighter/actor_component.hpp"
#include "game/fighter/requests.hpp"

namespace engine {
class Tween;
}

namespace game {

class AnimationController : public ActorController {
 public:
  static constexpr int IDLE_LOCK_PRIORITY = -999999;
  static constexpr double DEFAULT_FLASH_DURATION = 0.15;

  // The node name it is installed and found under, interned once.
  static inline const StringName NODE_NAME{"AnimationController"};

  AnimationController() : ActorController(NODE_NAME) {}

  void setup(const ActorContextPtr& p_context) override;
  // Ignored while a stronger request holds its lock time, or when the fighter has no such animation.
  void submit_request(const AnimationRequestPtr& request);
  // Restarts the white flash at full strength, fading over `duration`; nothing without a flash material.
  void request_flash(double duration = DEFAULT_FLASH_DURATION);
  void set_purple_intensity(double intensity);
  double get_flash_intensity() const { return flash_; }
  double get_purple_intensity() const { return purple_; }
  int get_lock_priority() const { return lock_priority_; }
  // Kits that end their own show early drop the lock (time 0, idle priority).
  void set_lock_time(double seconds) { lock_time_ = seconds; }
  void set_lock_priority(int priority) { lock_priority_ = priority; }

  void _process(double delta) override;

 private:
  void play(StringName name, bool flip_h);
  void push_material();
  double lock_time_ = 0.0;
  int lock_priority_ = IDLE_LOCK_PRIORITY;
  double flash_ = 0.0;
  double purple_ = 0.0;
  bool has_material_ = false;
  // The running flash's fade, restarted in place by a hit that comes while it runs
  // (a fighter under fire is hit every few frames) instead of made anew.
  class FlashFade;
  engine::Weak<engine::Tween> flash_tween_;
  FlashFade* flash_fade_ = nullptr;  // owned by flash_tween_ while that is valid
  bool ticking_ = false;
};

}  // namespace game
