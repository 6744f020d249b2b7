#include "game/settings/settings_io.hpp"

#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"

namespace game {

double clamp_real(double value, double lo, double hi) {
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

bool read_user_settings(engine::SettingsFile& file, std::string_view file_name) {
  if (file.load(engine::user_file(file_name))) return true;
  file.clear();
  return false;
}

bool write_user_settings(const engine::SettingsFile& file, std::string_view file_name) {
  return file.save(engine::user_file(file_name));
}

std::optional<double> read_settings_number(const engine::SettingsFile& file, std::string_view section,
                                           std::string_view key, std::string_view store) {
  engine::Value v = file.get_value(section, key);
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
