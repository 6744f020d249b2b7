#pragma once
// What the settings stores share: clamping that survives bad numbers, and
// reading and writing their files in the per-user data folder.
#include <optional>
#include <string_view>

#include "engine/core/settings_file.hpp"
#include "engine/core/value.hpp"

namespace game {

// `value` brought into [lo, hi]; when the bounds cross, `hi` wins. NaN counts
// as 0, so a bad number never leaves a store clamped.
double clamp_real(double value, double lo, double hi);

// The value as a real when it is a finite number (integer or real), else nothing.
std::optional<double> finite_real(const engine::Value& value);

// Loads the named file of the per-user data folder into `file`. False (and
// `file` empty) when it is missing or unreadable; the settings file logs the
// unreadable case and every skipped line.
bool read_user_settings(engine::SettingsFile& file, std::string_view file_name);
// Writes `file` over the named file of the per-user data folder, atomically:
// on failure the old file stays whole, a warning is logged and the answer is false.
bool write_user_settings(const engine::SettingsFile& file, std::string_view file_name);

// The number under section/key, or nothing when the key is absent or holds
// something other than a finite number (then with a warning naming the store).
std::optional<double> read_settings_number(const engine::SettingsFile& file, std::string_view section,
                                           std::string_view key, std::string_view store);

}  // namespace game
