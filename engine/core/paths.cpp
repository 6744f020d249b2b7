/*
 * Picks the folders for user files and game data by trying sources in a fixed order, the first
 * non-empty one winning. Overrides and environment variables are read afresh on each call, so a
 * change shows at the next query; only SDL's answer is cached. The user folder is created before
 * it is returned, while the data root comes back without a check that it exists.
 */
#include "engine/core/paths.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path& user_dir_override() {
  static fs::path p;
  return p;
}

fs::path& data_root_override() {
  static fs::path p;
  return p;
}

fs::path env_path(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to "" counts as unset, so the caller goes on to its next source.
  return (v && *v) ? fs::path(v) : fs::path();
}

// SDL creates the folder; asked once, as the answer never changes during a run.
fs::path sdl_pref_path() {
  static const fs::path cached = [] {
    char* p = SDL_GetPrefPath("ComicArena", "comic_arena");
    if (!p) {
      fs::path fallback = fs::current_path() / "user_data";
      log_warning(strfmt("Paths: no user data folder from the system (%s), using %s", SDL_GetError(),
                         fallback.string().c_str()));
      // The fallback is cached like a real answer, so a later change of working directory does not
      // move it.
      return fallback;
    }
    fs::path out(p);
    // `out` has copied the text by now; SDL's buffer belongs to the caller and must go back
    // through SDL_free.
    SDL_free(p);
    return out;
  }();
  return cached;
}

void ensure_dir(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  fs::create_directories(dir, ec);
  // A failure is only logged: user_data_dir still returns the path, and the caller notices when it
  // opens a file there.
  if (ec) log_warning(strfmt("Paths: unable to create %s: %s", dir.string().c_str(), ec.message().c_str()));
}

}  // namespace

fs::path user_data_dir() {
  fs::path dir = user_dir_override();
  if (dir.empty()) dir = env_path("ARENA_USER_DIR");
  if (dir.empty()) dir = sdl_pref_path();
  ensure_dir(dir);
  return dir;
}

fs::path user_file(std::string_view name) { return user_data_dir() / fs::path(name); }

void set_user_data_dir_override(const fs::path& dir) { user_dir_override() = dir; }

fs::path data_root() {
  if (!data_root_override().empty()) return data_root_override();
  fs::path env = env_path("ARENA_DATA_ROOT");
  if (!env.empty()) return env;
  return fs::path(ARENA_DATA_ROOT);
}

void set_data_root(const fs::path& root) { data_root_override() = root; }

}  // namespace engine
