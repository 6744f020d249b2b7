#include "game/menus/start_screen_config.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/settings_file.hpp"

namespace game::start_screen_config {

namespace {

namespace fs = std::filesystem;

// Three short keys are all this file ever holds; anything much larger was not
// written by us and is not parsed at all.
constexpr std::uintmax_t kLargestAnswersFile = 64 * 1024;

enum class FileState { Missing, Unreadable, Garbled, Whole };

// The file as it stands. Only a whole file counts: one unreadable line and
// nothing in it is taken as an answer.
FileState read_answers(const fs::path& path, engine::SettingsFile& file) {
  file.clear();
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return FileState::Missing;
  if (ec || !fs::is_regular_file(status)) {
    engine::log_warning(engine::strfmt("StartScreen: %s exists but is not a readable file", path.string().c_str()));
    return FileState::Unreadable;
  }
  std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kLargestAnswersFile) {
    engine::log_warning(engine::strfmt("StartScreen: %s holds %ju bytes, far more than its answers; nothing in it "
                                       "counts", path.string().c_str(), size));
    return FileState::Garbled;
  }
  std::optional<std::string> text = engine::read_text_file(path);
  if (!text) {
    engine::log_warning(engine::strfmt("StartScreen: %s cannot be read", path.string().c_str()));
    return FileState::Unreadable;
  }
  if (!file.load_from_string(*text, path.string())) {
    engine::log_warning(engine::strfmt("StartScreen: %s is damaged; nothing in it counts", path.string().c_str()));
    file.clear();
    return FileState::Garbled;
  }
  return FileState::Whole;
}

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
  if (read_answers(engine::user_file(FILE_NAME), file) != FileState::Whole) return false;
  return truth_of(file.get_value(section, key));
}

bool write_flag(std::string_view section, std::string_view key) {
  engine::SettingsFile file;
  fs::path path = engine::user_file(FILE_NAME);
  // A file we cannot read may hold answers we cannot see: it is left alone.
  if (read_answers(path, file) == FileState::Unreadable) {
    engine::log_warning(engine::strfmt("StartScreen: %s is kept as it is; the answer is not saved",
                                       path.string().c_str()));
    return false;
  }
  file.set_value(section, key, engine::Value(true));
  return file.save(path);
}

}  // namespace game::start_screen_config
