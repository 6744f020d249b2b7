#pragma once
// What a fighter chewed by a big dog carries: it holds the victim still and
// occupies its action slot, shakes its image under the dog's chew image,
// bites in ticks in the dog's name, shows a caption and a countdown bar, and
// at the end stuns and flings the victim and reports back. The dog can also
// keep the victim held without damage, or let it go early without a fling.
// One status serves one chew and removes itself when it ends.
#include <memory>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/fighter/base_status.hpp"

namespace engine {
class Label;
class ProgressBar;
}  // namespace engine

namespace game {

// A fighter's visual half height (BigDogChewSuppressedStatus::visual_half_height),
// measured once per fighter record: the bars above a fighter ask every tick.
class BigDogHalfHeightMemo {
 public:
  double get(const ActorBody* actor);

 private:
  ActorDefinitionPtr definition_;  // held, so its address names this record while remembered
  double value_ = 0.0;
  bool known_ = false;
};

class BigDogChewSuppressedStatus : public BaseStatus {
 public:
  static constexpr const char* NODE_NAME = "BigDogChewSuppressedStatus";
  static constexpr const char* SCRIPT = "scripts/status/big_dog_chew_suppressed_status";
  static constexpr const char* UI_NAME = "BigDogChewStatusUI";

  enum class Phase { CHEWING, HELD, STUNNED, FINISHED };

  BigDogChewSuppressedStatus() : BaseStatus(NODE_NAME) {}

  // The chew phase has ended and the stun begun: victim, this status, the chew's ultimate flag, fling direction.
  engine::Signal<ActorBody*, BigDogChewSuppressedStatus*, bool, Vec2> chew_finished;
  // The status ended without a stun: victim (none without a context), this status.
  engine::Signal<ActorBody*, BigDogChewSuppressedStatus*> chew_cancelled;

  engine::Weak<ActorBody> source_actor;
  engine::Weak<engine::Node> source_ability;
  double damage_per_tick = 15.0;
  double chew_duration = 1.0;
  double tick_interval = 0.3;
  double stun_duration = 1.0;
  double fling_speed_multiplier = 2.0;
  bool is_ultimate = false;
  int control_priority = 120;

  void begin_chew(ActorBody* p_source_actor, engine::Node* p_source_ability, double p_damage_per_tick,
                  double p_chew_duration, double p_tick_interval, double p_stun_duration,
                  double p_fling_speed_multiplier, bool p_is_ultimate, std::shared_ptr<engine::Texture> chew_texture,
                  Vec2 chew_scale, Vec2 chew_offset, int p_control_priority);
  // Turns a running chew into a hold without damage.
  void hold_for_ultimate_prep();
  // Ends the status at once, without stun or fling.
  void cancel_without_fling();
  bool is_chewing_or_held() const { return phase_ == Phase::CHEWING || phase_ == Phase::HELD; }
  bool is_stunned() const { return phase_ == Phase::STUNNED; }

  void teardown() override;
  void on_battle_resolved() override { cancel_without_fling(); }
  void on_battle_ended() override { cancel_without_fling(); }
  void on_actor_died() override { cancel_without_fling(); }
  void on_physics_tick(double delta) override;

  // Half the height of a fighter's tallest first frame (or of its body).
  static double visual_half_height(const ActorBody* actor);

  Phase get_phase() const { return phase_; }
  Vec2 get_fling_direction() const { return fling_direction_; }
  engine::Sprite2D* get_chew_sprite() const { return chew_sprite_.get(); }
  engine::Label* get_caption() const { return ui_label_.get(); }

 private:
  BigDogHalfHeightMemo victim_height_;
  ActorBody* victim() const;
  bool chew_valid() const;
  void apply_damage(double delta);
  void play_chew_sound();
  void update_chew_visual();
  void reset_target_visual();
  void enter_stun();
  Vec2 find_fling_direction() const;
  void submit_fling_request();
  void tick_stun(double delta);
  void finish_and_remove();
  void remove_self();
  void remove_collision_exception();
  void remove_visuals();
  void request_victim_action(StringName action, double duration);
  void create_status_ui(const std::string& text, engine::Color color);
  void set_ui_text(const std::string& text, engine::Color color);
  void update_ui_progress(double p);

  Phase phase_ = Phase::FINISHED;
  double elapsed_ = 0.0;
  double tick_timer_ = 0.0;
  Vec2 base_presentation_offset_;
  double base_visual_rotation_ = 0.0;
  double base_vfx_rotation_ = 0.0;
  engine::Weak<engine::Sprite2D> chew_sprite_;
  engine::Weak<engine::Node2D> ui_root_;
  engine::Weak<engine::Label> ui_label_;
  engine::Weak<engine::ProgressBar> ui_progress_;
  engine::Color caption_color_ = engine::Color::white();
  bool collision_exception_active_ = false;
  double collision_release_timer_ = 0.0;
  Vec2 fling_direction_{1.0f, 0.0f};
};

}  // namespace game
