#pragma once
// The start screen's answers file, "start_screen.cfg" in the per-user data
// folder: whether the user agreement was accepted and whether each of the two
// notices was switched off. Only true is ever written; a missing file, an
// unreadable one, a damaged one (any line that cannot be read) or a missing
// key all read as false. Every read opens the file afresh, so a file deleted
// while the game runs counts at once.
#include <string_view>

namespace game::start_screen_config {

inline constexpr const char* FILE_NAME = "start_screen.cfg";

// The key read as a truth value.
bool read_flag(std::string_view section, std::string_view key);
// Sets the key to true, keeping the rest of a whole file as it was; a
// missing or damaged file is started afresh. A file that exists but cannot be
// read is left untouched (logged). False when nothing was saved.
bool write_flag(std::string_view section, std::string_view key);

}  // namespace game::start_screen_config
