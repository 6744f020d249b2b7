#pragma once
// The texts of a battle's end, in one place: the battle composes the team
// result, the result panel shows them.
namespace game::result_texts {

inline constexpr const char* DRAW = "平局！";
// Player number, fighter name.
inline constexpr const char* PLAYER_WINS_FORMAT = "P%d 获胜！\n%s";
// Team name.
inline constexpr const char* TEAM_WINS_FORMAT = "%s获胜！";
// A team without a name: its number from 1.
inline constexpr const char* UNNAMED_TEAM_FORMAT = "%d队";
inline constexpr const char* NO_SURVIVORS = "无人生还";

}  // namespace game::result_texts
