/*
 * Registers the hit log under HIT_LOG in a single source file.
 */
#include "support/kit_test_support.hpp"

namespace game::testing {
ARENA_REGISTER_COMPONENT(HIT_LOG, TargetHitLogAbility);
}
