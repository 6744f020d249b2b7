#pragma once
// Where files live: the per-user data folder (settings files) and the game's
// data root (data/ and assets/).
#include <filesystem>
#include <string_view>

namespace engine {

// The per-user data folder, created when missing. In order: the override set
// by set_user_data_dir_override, the environment variable ARENA_USER_DIR
// (tests and tools point it at a scratch folder), SDL's preference path for
// "ComicArena"/"comic_arena".
std::filesystem::path user_data_dir();
std::filesystem::path user_file(std::string_view name);
// An empty path drops the override.
void set_user_data_dir_override(const std::filesystem::path& dir);

// The folder that holds data/ and assets/. In order: the value given to
// set_data_root, the environment variable ARENA_DATA_ROOT, the build's source
// tree.
std::filesystem::path data_root();
// An empty path drops the override.
void set_data_root(const std::filesystem::path& root);

}  // namespace engine
