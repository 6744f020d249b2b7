// The controller kinds fighter data files name in `controller_scripts`.
#include "engine/core/registry.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/hitbox_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"

// Pairs each script path with the C++ class that stands behind it, so a controller is looked up by
// string, not by type. The paths are keys shared with the fighter data: a class can be renamed
// freely here, but a changed string no longer matches the data that names it. The lines hold no
// logic, and none refers to another.
ARENA_REGISTER_COMPONENT("scripts/controllers/ability_controller", game::AbilityController);
ARENA_REGISTER_COMPONENT("scripts/controllers/action_controller", game::ActionController);
ARENA_REGISTER_COMPONENT("scripts/controllers/animation_controller", game::AnimationController);
ARENA_REGISTER_COMPONENT("scripts/controllers/audio_controller", game::AudioController);
ARENA_REGISTER_COMPONENT("scripts/controllers/health_controller", game::HealthController);
ARENA_REGISTER_COMPONENT("scripts/controllers/hitbox_controller", game::HitboxController);
ARENA_REGISTER_COMPONENT("scripts/controllers/movement_controller", game::MovementController);
ARENA_REGISTER_COMPONENT("scripts/controllers/status_controller", game::StatusController);
