#pragma once
// A fighter about to start a time-slowing blinkdrive dash warns the abilities
// of its living enemies just before time slows down. Abilities that want to
// react offer this interface; the dasher neither waits for nor reads anything
// from them.
#include <vector>

#include "engine/core/math.hpp"

namespace game {

class ActorBody;

class BlinkdriveDashWarningListener {
 public:
  virtual ~BlinkdriveDashWarningListener() = default;
  // `recall_end_pos`: where the dash's afterimages will be swept back to;
  // `recall_start_positions`: starts of those sweeps (empty: measure from the
  // end point alone); `immediate_dodge`: react after one physics frame and let
  // a new reaction replace a running one; `is_heartbroken_trap`: a variant flag.
  virtual void on_running_man_blinkdrive_dash_warning(ActorBody* running_man_body, engine::Vec2 recall_end_pos,
                                                      const std::vector<engine::Vec2>& recall_start_positions,
                                                      bool immediate_dodge, bool is_heartbroken_trap) = 0;
};

}  // namespace game
