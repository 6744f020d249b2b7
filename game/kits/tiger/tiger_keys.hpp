#pragma once
// Interned names of the tiger's kit: statuses, damage and movement tags,
// sounds and animations.
#include "engine/core/string_name.hpp"

namespace game::tiger_keys {

using engine::StringName;

inline const StringName TAG_CLAW("tiger_claw");
inline const StringName TAG_PHYSICAL("physical");
inline const StringName TAG_BLEED("tiger_bleed");
inline const StringName TAG_DOT("dot");
inline const StringName TAG_EXECUTE("tiger_execute");
inline const StringName TAG_LETHAL("lethal");

inline const StringName MOVE_ROAR_CHARGE("tiger_roar_charge");
inline const StringName MOVE_FEAR("tiger_fear");
inline const StringName MOVE_CLAW_DASH("tiger_claw_dash");
inline const StringName MOVE_POUNCE("tiger_execute_pounce");

inline const StringName SFX_ROAR("roar");
inline const StringName SFX_CLAW_ROAR("claw_roar");
inline const StringName SFX_CLAW("claw");
inline const StringName SFX_EXECUTE_ROAR("execute_roar");
inline const StringName SFX_BITE_1("execute_bite_1");
inline const StringName SFX_BITE_2("execute_bite_2");

inline const StringName ANIM_IDLE("idle");
inline const StringName ANIM_ROAR("roar");
inline const StringName ANIM_CLAW("claw");
inline const StringName ANIM_EXECUTE_CHARGE("execute_charge");
inline const StringName ANIM_EXECUTE_POUNCE("execute_pounce");

inline constexpr const char* CLAW_MARK_TEXTURE = "assets/actors/tiger/claw_mark";
inline constexpr const char* TOOTH_TOP_TEXTURE = "assets/actors/tiger/tooth_top";
inline constexpr const char* TOOTH_BOTTOM_TEXTURE = "assets/actors/tiger/tooth_bottom";

}  // namespace game::tiger_keys
