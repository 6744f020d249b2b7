#pragma once
namespace game {
// READY before the fight, ACTIVE while damage counts, RESOLVED once decided, TEARDOWN while leaving.
enum class BattlePhase { READY, ACTIVE, RESOLVED, TEARDOWN };
}  // namespace game
