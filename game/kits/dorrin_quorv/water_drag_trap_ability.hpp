#pragma once
// The hat thrower's one-shot trap: water swirls at a point on the ground; as
// soon as an enemy stands above it a hand rises, grabs the enemy in reach
// (the preferred one first) and drags it under with WaterDraggedStatus. When
// the drag is over, or nothing was caught, the trap says so once and removes
// itself. Removed from outside it only loses its pictures.
#include <memory>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "game/fighter/base_ability.hpp"

namespace engine {
class AnimatedSprite2D;
class SpriteFrames;
class Sprite2D;
class Tween;
}  // namespace engine

namespace game {

class WaterDraggedStatus;

// The kit's numbered frames `<stem>_000`... as one animation; frames that do not
// load are skipped, and null comes back when none loads.
std::shared_ptr<engine::SpriteFrames> load_kit_frames(const char* stem, int count, StringName animation, double fps,
                                                       bool loop);

class WaterDragTrapAbility : public BaseAbility {
 public:
  static constexpr const char* NODE_NAME = "WaterDragTrapAbility";
  static constexpr double FALLBACK_BOTTOM = 42.0;
  static constexpr int QUERY_MAX_RESULTS = 24;
  static constexpr int WATER_Z = 1010;
  static constexpr int HAND_Z = 1009;
  static constexpr int EMERGE_PRIORITY = 20;
  static constexpr double EMERGE_COOLDOWN = 0.1;

  enum class State { IDLE, WAITING, EXTENDING, DRAGGING, FINISHED };

  WaterDragTrapAbility() : BaseAbility(NODE_NAME) {}

  double trap_lifetime = 1.35;
  double detect_interval = 0.05;
  double flow_scale = 0.85;
  double flow_animation_speed = 18.0;
  double hand_scale = 0.14;
  Vec2 hand_start_offset{0.0f, 54.0f};
  Vec2 hand_end_offset{0.0f, -44.0f};
  double hand_extend_time = 0.16;
  Vec2 trigger_area_size{176.0f, 150.0f};
  Vec2 grab_area_size{140.0f, 150.0f};
  double drag_damage_per_second = 45.0;
  double drag_duration = 2.2;
  double drag_down_distance = 78.0;
  int drag_priority = 120;

  ARENA_TUNABLES(WaterDragTrapAbility, BaseAbility, ARENA_FIELD(trap_lifetime), ARENA_FIELD(detect_interval),
                 ARENA_FIELD(flow_scale), ARENA_FIELD(flow_animation_speed), ARENA_FIELD(hand_scale),
                 ARENA_FIELD(hand_start_offset), ARENA_FIELD(hand_end_offset), ARENA_FIELD(hand_extend_time),
                 ARENA_FIELD(trigger_area_size), ARENA_FIELD(grab_area_size), ARENA_FIELD(drag_damage_per_second),
                 ARENA_FIELD(drag_duration), ARENA_FIELD(drag_down_distance), ARENA_FIELD(drag_priority))

  engine::Weak<ActorBody> source_actor;
  engine::Weak<ActorBody> preferred_target;
  Vec2 trap_position;

  // The trap ended by itself; the argument is the captured fighter, or nullptr.
  engine::Signal<ActorBody*> trap_finished;

  void begin_trap(ActorBody* source, ActorBody* preferred, Vec2 point, double damage_per_second,
                  double p_drag_duration, double p_drag_down_distance, int p_drag_priority,
                  double p_trap_lifetime = -1.0);

  // The point under a fighter's body shape.
  static Vec2 get_actor_feet_position(const ActorBody* actor);

  void on_physics_tick(double delta) override;
  void teardown() override;

  State get_state() const { return state_; }
  engine::AnimatedSprite2D* get_water() const;
  engine::Sprite2D* get_hand() const;

 private:
  bool is_valid_capture_target(const ActorBody* actor) const;
  bool is_capture_target_present(const ActorBody* actor) const;
  ActorBody* find_actor_in_area(Vec2 size, Vec2 centre) const;
  void try_trigger();
  void grab();
  void show_water();
  void show_hand();
  engine::Node* picture_parent();
  void on_drag_finished(ActorBody* victim);
  void finish();
  void remove_pictures();

  State state_ = State::IDLE;
  double elapsed_ = 0.0;
  double detect_timer_ = 0.0;
  double drag_elapsed_ = 0.0;
  bool event_raised_ = false;
  engine::Weak<ActorBody> captured_;
  engine::Weak<engine::Node> water_;
  engine::Weak<engine::Node> hand_;
  engine::Weak<engine::Node> status_;
};

}  // namespace game
