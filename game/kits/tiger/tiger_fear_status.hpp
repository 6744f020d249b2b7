#pragma once
// The tiger's fear: the carrier loses its current action once, then flees
// from the tiger at a fraction of its own speed under a shaking "恐惧" label.
// Inert until `initialize_fear`; a later roar only prolongs it.
#include "engine/core/object.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/base_status.hpp"

namespace game {

class TigerFearStatus : public BaseStatus {
 public:
  static constexpr const char* NODE_NAME = "TigerFearStatus";
  static constexpr const char* SCRIPT = "scripts/status/tiger_fear_status";
  static constexpr const char* LABEL_TEXT = "恐惧";

  TigerFearStatus() : BaseStatus(NODE_NAME) { ++live_count_; }
  ~TigerFearStatus() override { --live_count_; }
  // Fears that exist now, anywhere: with none, nobody can be frightened.
  static int live_count() { return live_count_; }

  engine::Weak<ActorBody> source_body;
  double fear_duration = 2.0;
  double fear_speed_mult = 0.45;

  void initialize_fear(ActorBody* source, double duration, double speed_mult = 0.45);
  // Prolongs a running fear; the speed fraction stays and the action is not ended again.
  void refresh_fear(double duration, ActorBody* source = nullptr);

  void on_physics_tick(double delta) override;
  void teardown() override;
  void on_actor_died() override { remove_self(); }

  bool is_initialized() const { return initialized_; }
  engine::Label* get_label() const { return label_.get(); }

 private:
  void remove_self();
  void make_label();

  static inline int live_count_ = 0;
  double remaining_ = 0.0;
  bool initialized_ = false;
  bool removing_ = false;
  Vec2 label_base_;
  engine::Weak<engine::Label> label_;
};

}  // namespace game
