// The settings reader and the stores that read through it, on any bytes:
// nothing crashes, what is written reads back the same, and every store's
// getters stay in their ranges.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/settings_file.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/audio_settings.hpp"
#include "game/settings/map_settings.hpp"
#include "game/menus/start_screen_config.hpp"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  fuzz_support::finding("fuzz_settings_reader", what, detail);
}

// Truncating drops the tail of a longer earlier input, and binary mode keeps the bytes exact. The
// stream closes on return, so the text is in the file before a store opens it.
void write(const std::filesystem::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The finite test is needed for NaN, which compares false against both bounds and would otherwise
// pass. Both ends of the range are allowed.
void check_range(double v, double lo, double hi, const char* what) {
  if (!std::isfinite(v) || v < lo || v > hi) fail(what, std::to_string(v));
}

}  // namespace

// Runs many times in one process, so each input overwrites the store files and builds fresh
// stores. A broken promise aborts through fail; reaching the end returns 0 whatever the bytes
// held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = fuzz_support::user_dir("fuzz_settings_reader");
  std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::LogCapture quiet;  // keeps the skipped-line warnings in memory

  // Written, read back and written again: the same text.
  engine::SettingsFile first;
  // The result is ignored because arbitrary bytes may hold lines that do not parse. The second
  // load has no such excuse: its text came from to_string.
  first.load_from_string(text, "fuzz");
  std::string once = first.to_string();
  engine::SettingsFile second;
  if (!second.load_from_string(once, "fuzz/again")) fail("the written text does not read back cleanly", once);
  if (second.to_string() != once) fail("the written text reads back different", once + "\n----\n" + second.to_string());
  // Equal text alone could hide a value that both passes write alike but read differently, so
  // values are compared one by one as well.
  for (const std::string& section : second.get_sections())
    for (const std::string& key : second.get_section_keys(section))
      if (!(second.get_value(section, key) == first.get_value(section, key)))
        fail("a value changed on the way through the file", section + "/" + key);

  // The stores read the same bytes as their files.
  for (const char* name : {game::ActorSettings::FILE_NAME, game::MapSettings::FILE_NAME,
                           game::AudioSettings::FILE_NAME, game::start_screen_config::FILE_NAME})
    write(dir / name, text);
  {
    // Built only after the files are written, and in its own scope like the stores below.
    game::MapSettings maps;
    for (const char* mode : {"duel", "multiplayer"}) {
      check_range(maps.get_map_width(mode), game::MapSettings::MIN_SIZE, game::MapSettings::MAX_SIZE, "map width");
      check_range(maps.get_map_height(mode), game::MapSettings::MIN_SIZE, game::MapSettings::MAX_SIZE, "map height");
    }
  }
  {
    game::ActorSettings actors;
    // The ids cover one letter, a longer name and a character of several bytes in UTF-8.
    for (const char* id : {"a", "brolo", "键"}) {
      check_range(actors.get_texture_scale_multiplier(id, "idle"), game::ActorSettings::TEXTURE_SCALE_MIN,
                  game::ActorSettings::TEXTURE_SCALE_MAX, "texture scale");
      check_range(actors.get_parameter(id, "mass", 1.0), 0.1, 10.0, "mass");
      check_range(actors.get_parameter(id, "move_speed", 300.0), 0.0, 1200.0, "move speed");
    }
  }
  {
    game::AudioSettings audio;
    check_range(audio.get_effect_volume("brolo", "hit"), game::AudioSettings::MIN_EFFECT_VOLUME,
                game::AudioSettings::MAX_EFFECT_VOLUME, "effect volume");
  }
  (void)game::start_screen_config::read_flag("agreement", "user_agreement_accepted");
  // The flag read above is not checked; the call only has to return.
  return 0;
}
