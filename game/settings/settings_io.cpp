/*
 * Gives the settings stores one way to load and save their files and to check numbers. A read ends
 * in one of three states, which the store keeps and passes back when it writes; that state decides
 * whether the file on disk may be replaced. Numbers are checked for being finite as they are taken
 * from the loaded file, and the stores then clamp them.
 */
#include "game/settings/settings_io.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"

namespace game {

namespace fs = std::filesystem;

double clamp_real(double value, double lo, double hi) {
  // NaN fails both comparisons below and would pass through unchanged. As 0 it is clamped like any
  // number, so the range 0.1 to 3 gives 0.1.
  if (std::isnan(value)) value = 0.0;
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  return value;
}

std::optional<double> finite_real(const engine::Value& value) {
  if (!value.is_number()) return std::nullopt;
  double d = value.as_real();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

namespace {

// Up to `max_bytes` of the file, cut after its last whole line when the file
// is longer; nothing when it cannot be read.
std::optional<std::string> read_head(const fs::path& path, std::uintmax_t size, std::uintmax_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(std::min(size, max_bytes)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  // A file that shrank since its size was taken ends the read early without setting the bad bit,
  // so the text is cut to the bytes that really arrived.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (size > max_bytes) {
    // The limit may fall inside a line, and half a number could still parse as a wrong one. With a
    // limit of 6, "a=1\nb=25" is read as "a=1\nb=" and cut to "a=1\n"; without any line end
    // nothing is left.
    std::size_t last_line_end = text.rfind('\n');
    text.resize(last_line_end == std::string::npos ? 0 : last_line_end + 1);
  }
  return text;
}

}  // namespace

UserFileRead read_user_settings(engine::SettingsFile& file, std::string_view file_name, std::uintmax_t max_bytes) {
  file.clear();
  const fs::path path = engine::user_file(file_name);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return UserFileRead::Missing;
  std::optional<std::string> text;
  std::uintmax_t size = 0;
  // Only a plain file is opened: a pipe of that name would block the start.
  if (!ec && fs::is_regular_file(status)) {
    size = fs::file_size(path, ec);
    if (!ec) text = read_head(path, size, max_bytes);
  }
  // Reached without text when the status or size query failed, the path is not a regular file, or
  // reading failed. An empty file does have text, of length 0, and counts as Read.
  if (!text) {
    engine::log_warning(engine::strfmt("SettingsFile: unable to open %s", path.string().c_str()));
    return UserFileRead::Unreadable;
  }
  if (size > max_bytes)
    engine::log_warning(engine::strfmt("SettingsFile: %s holds %ju bytes, far more than any settings; only the lines "
                                       "within its first %ju bytes are read",
                                       path.string().c_str(), size, max_bytes));
  file.load_from_string(*text, path.string());
  return UserFileRead::Read;
}

bool write_user_settings(const engine::SettingsFile& file, std::string_view file_name, UserFileRead last_read,
                         std::string_view store) {
  const fs::path path = engine::user_file(file_name);
  if (last_read == UserFileRead::Unreadable) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link still counts as present. A
    // failed query also differs from not_found, so in doubt the write is refused.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
      engine::log_warning(engine::strfmt("%.*s: %s could not be read; it is kept as it is and these settings are "
                                         "not saved",
                                         static_cast<int>(store.size()), store.data(), path.string().c_str()));
      return false;
    }
  }
  return file.save(path);
}

std::optional<double> read_settings_number(const engine::SettingsFile& file, std::string_view section,
                                           std::string_view key, std::string_view store) {
  engine::Value v = file.get_value(section, key);
  // An absent key is normal and passes silently; only a present but unusable value is logged.
  if (v.is_nil()) return std::nullopt;
  std::optional<double> d = finite_real(v);
  if (!d) {
    engine::log_warning(engine::strfmt("%.*s: [%.*s] %.*s is not a number (%s); ignored", static_cast<int>(store.size()),
                                       store.data(), static_cast<int>(section.size()), section.data(),
                                       static_cast<int>(key.size()), key.data(), v.to_display().c_str()));
  }
  return d;
}

}  // namespace game
