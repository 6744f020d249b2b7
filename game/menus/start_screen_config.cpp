#include "game/menus/start_screen_config.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/paths.hpp"
#include "engine/core/settings_file.hpp"

namespace game::start_screen_config {

namespace {

bool truth_of(const engine::Value& v) {
  if (v.is_bool()) return v.as_bool();
  if (v.is_number()) return v.as_real() != 0.0;
  if (v.is_text()) {
    std::string s = v.as_string();
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "true" || s == "1" || s == "yes";
  }
  return false;
}

}  // namespace

bool read_flag(std::string_view section, std::string_view key) {
  engine::SettingsFile file;
  if (!file.load(engine::user_file(FILE_NAME))) return false;
  return truth_of(file.get_value(section, key));
}

bool write_flag(std::string_view section, std::string_view key) {
  engine::SettingsFile file;
  std::filesystem::path path = engine::user_file(FILE_NAME);
  file.load(path);  // a missing or unreadable file leaves it empty
  file.set_value(section, key, engine::Value(true));
  return file.save(path);
}

}  // namespace game::start_screen_config
