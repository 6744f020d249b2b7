#pragma once
// The ice cream's chill: independent layers, each for its own time, that
// multiply the carrier's move speed down to a floor. One status per victim,
// whichever running man threw: the latest layer's numbers are in force.
#include <vector>

#include "engine/core/object.hpp"
#include "game/fighter/base_status.hpp"

namespace game {

class RunningManSlowStatus : public BaseStatus {
 public:
  static constexpr const char* NODE_NAME = "RunningManSlowStatus";

  RunningManSlowStatus() : BaseStatus(NODE_NAME) {}

  engine::Weak<ActorBody> source_actor;
  double layer_duration = 1.0;
  double slow_multiplier_per_layer = 0.8;
  double min_speed_factor = 0.25;
  int movement_priority = 22;

  void add_layer(ActorBody* source, double p_layer_duration, double p_multiplier, double p_min_speed_factor,
                 int p_movement_priority);

  void teardown() override;
  void on_physics_tick(double delta) override;

  int layer_count() const { return static_cast<int>(layers_.size()); }
  const std::vector<double>& layers() const { return layers_; }
  // The speed the carrier is held to with the present layers (its move speed without any).
  double slowed_speed() const;

 private:
  bool victim_valid() const;
  void finish();

  std::vector<double> layers_;
  bool text_shown_ = false;
};

}  // namespace game
