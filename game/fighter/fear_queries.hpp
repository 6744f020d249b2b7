#pragma once
// The tiger's fear is read by other kits only by its status name, and the
// question who is spared from it is put to every enabled ability of the
// target, so kits that answer it never include the tiger. Two of the three
// questions are on every ability already (`BaseAbility::is_fear_immune`,
// `BaseAbility::is_status_immune`); a fighter that rides a scooter answers
// the third through `ScooterRiderQuery`.
#include "engine/core/string_name.hpp"

namespace game {

class ActorBody;

// The node name of the tiger's fear on its carrier.
inline const engine::StringName TIGER_FEAR_STATUS_NAME{"TigerFearStatus"};

// Offered by an ability whose fighter can ride a scooter; true while it does.
class ScooterRiderQuery {
 public:
  virtual ~ScooterRiderQuery() = default;
  virtual bool is_riding_scooter() const = 0;
};

// True when an enabled ability of `target`, asked in order, answers fear
// immunity, status immunity for the fear's name or riding a scooter.
bool is_spared_from_fear(const ActorBody* target);

}  // namespace game
