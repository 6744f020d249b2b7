#pragma once
// INI-style settings files ("[section]" headers and "key=value" lines), as the
// per-user settings stores keep them. Keys may hold "/" and upper-case letters.
// Values: true/false, integers, reals, quoted texts ("a \"b\"\n" with the
// escapes \" \\ \n \r \t) and Vector2(x, y). Reals are written so that they
// reread as the same double, and always as reals ("2.0", not "2").
//
// Reading never fails on content: comment lines (";" or "#") are skipped, a
// malformed line is skipped with one warning naming the file and the line,
// and a value that is not a finite number where a number stands ("nan",
// "inf", "1e999") leaves its key absent. Sections and keys keep the order in
// which they were read or first set, so a file read and written back keeps
// its layout (comments are not kept).
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

class SettingsFile {
 public:
  // Replaces the contents with the file's. False when the file is missing
  // (silently: no file means no settings) or cannot be read (with a warning);
  // the contents are then empty. Skipped lines do not make it fail.
  bool load(const std::filesystem::path& path);
  // Replaces the contents with the text's. False when any line was skipped
  // (the readable lines are still loaded). `source` names the text in warnings.
  bool load_from_string(std::string_view text, std::string_view source = "<text>");

  Value get_value(std::string_view section, std::string_view key, const Value& fallback = {}) const;
  // A nil value erases the key. Only the kinds the file can hold are stored
  // (bool, integer, finite real, text or name, finite Vec2); anything else, a
  // non-finite number, or a section or key name that could not be read back
  // (empty, with line breaks, "=", "[", "]", a leading ";" or "#", or blanks
  // at either end) is refused with a warning and leaves the file unchanged.
  void set_value(std::string_view section, std::string_view key, Value value);

  bool has_section(std::string_view section) const;
  bool has_section_key(std::string_view section, std::string_view key) const;
  std::vector<std::string> get_sections() const;
  std::vector<std::string> get_section_keys(std::string_view section) const;
  void erase_section(std::string_view section);
  // Erasing the last key of a section erases the section too.
  void erase_section_key(std::string_view section, std::string_view key);
  void clear() { sections_.clear(); }

  std::string to_string() const;
  // Writes atomically: a temporary file beside the target, flushed to disk,
  // then renamed over it. On any failure the temporary file is removed, the
  // old file stays whole, a warning is logged and the answer is false.
  bool save(const std::filesystem::path& path) const;

  // Whether save() waits until the file and its folder are on the disk (on
  // unless turned off). The rename keeps a save whole either way; what the
  // wait adds is that a save still stands after a power cut. The game never
  // turns it off; tests that save over and over and do not look at the disk
  // after a crash do, since each wait costs tens of milliseconds.
  static void set_flush_to_disk(bool flush);
  static bool flushes_to_disk();

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Section {
    std::string name;
    std::vector<std::string> order;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
  };
  Section* find_section(std::string_view name);
  const Section* find_section(std::string_view name) const;
  Section& section_for_write(std::string_view name);
  static void put(Section& s, std::string_view key, Value value);

  std::vector<Section> sections_;
};

}  // namespace engine
