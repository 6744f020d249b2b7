#pragma once
// What the settings stores share: clamping that survives bad numbers, and
// reading and writing their files in the per-user data folder.
#include <cstdint>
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

// How a store's file stood when it was last read.
enum class UserFileRead {
  Missing,     // no file: no settings, and nothing to lose by writing one
  Read,        // read (as far as MAX_USER_SETTINGS_BYTES)
  Unreadable,  // there, but it could not be read: it may hold settings nobody has seen
};

// The most of a store's file that is read. Every setting the game can make
// fits in a few tens of kilobytes; a file far larger was not written by us,
// and parsing all of it would hold up the start for seconds.
inline constexpr std::uintmax_t MAX_USER_SETTINGS_BYTES = 1u << 20;

// Loads the named file of the per-user data folder into `file` (empty unless
// the answer is Read). An unreadable file is logged; so, once, is a file
// beyond `max_bytes`, of which only the lines within the first `max_bytes`
// are read. The settings file logs every skipped line.
UserFileRead read_user_settings(engine::SettingsFile& file, std::string_view file_name,
                                std::uintmax_t max_bytes = MAX_USER_SETTINGS_BYTES);
// Writes `file` over the named file of the per-user data folder, atomically:
// on failure the old file stays whole, a warning is logged and the answer is
// false. A file that was there but Unreadable when the store last read it is
// never written over, since whatever it holds would be lost: the answer is
// false, with a warning naming `store`, until the store reads it or it is gone.
bool write_user_settings(const engine::SettingsFile& file, std::string_view file_name, UserFileRead last_read,
                         std::string_view store);

// The number under section/key, or nothing when the key is absent or holds
// something other than a finite number (then with a warning naming the store).
std::optional<double> read_settings_number(const engine::SettingsFile& file, std::string_view section,
                                           std::string_view key, std::string_view store);

}  // namespace game
