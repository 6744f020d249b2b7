#pragma once
// What a fighter seized by the water drag trap carries: it holds the victim
// still, sinks and shakes its picture (never the body), pops up a caption and
// drowns it in ticks credited to the trap's owner. A victim that dies in the
// drag keeps sinking and fades only when the sinking is over. One status
// serves one drag and removes itself when it ends.
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "game/fighter/base_status.hpp"

namespace game {

class WaterDraggedStatus : public BaseStatus {
 public:
  static constexpr const char* NODE_NAME = "WaterDraggedStatus";
  static constexpr const char* POPUP_TEXT = "来耍起！";
  static constexpr int DROWN_PRIORITY = 18;

  WaterDraggedStatus() : BaseStatus(NODE_NAME) {}

  // The drag ended by itself (not when removed from outside); the argument is the victim.
  engine::Signal<ActorBody*> drag_finished;

  engine::Weak<ActorBody> source_actor;
  double damage_per_second = 45.0;
  double duration = 2.2;
  double damage_tick_interval = 0.25;
  double drag_down_distance = 78.0;
  int drag_priority = 120;

  void begin_drag(ActorBody* source, double p_damage_per_second, double p_duration, double p_drag_down_distance,
                  int p_drag_priority);

  void on_physics_tick(double delta) override;
  void on_actor_died() override;
  double get_death_retire_delay() const override;
  void teardown() override;

  bool is_finished() const { return finished_; }
  bool victim_died_during_drag() const { return victim_dead_; }

 private:
  ActorBody* victim() const;
  void update_picture();
  void apply_damage(double delta);
  void finish();
  void release_victim();

  bool started_ = false;
  bool finished_ = false;
  bool victim_dead_ = false;
  double elapsed_ = 0.0;
  double damage_timer_ = 0.0;
  Vec2 base_offset_;
};

}  // namespace game
