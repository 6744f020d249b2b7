/*
 * Turns INI-style text into typed values grouped by section and back again, and puts the result on
 * disk. Loading splits the text into lines, sends what follows the first "=" through parse_value
 * and stores it with put; set_value goes through storable to the same put. Writing walks the
 * sections in order, and format_value picks spellings that parse_value reads back as the same
 * kind. Readers and writers are therefore pairs, and a change to one side needs its match on the
 * other. Saving writes the whole text to a temporary file before the target is touched.
 */
#include "engine/core/settings_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// No line feed here, since the loader has already split on it. The carriage return is included, so
// files with CRLF line ends read like those with LF.
constexpr std::string_view kBlanks = " \t\r\f\v";

std::string_view trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

// Folds ASCII letters only, so the answer does not depend on the locale.
bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// How a value text turned out: a value, absent (the key is dropped), or a line
// that cannot be read at all.
enum class Outcome { Value, Absent, Malformed };

// The reason is set for both outcomes other than Value and ends up in the loader's warning; it
// points at a string literal, so nobody owns or frees it.
struct Parsed {
  Outcome outcome;
  Value value;
  const char* reason = nullptr;
};

Parsed absent(const char* reason) { return {Outcome::Absent, Value(), reason}; }
Parsed malformed(const char* reason) { return {Outcome::Malformed, Value(), reason}; }

// Strict number syntax: [+-] digits [. digits] [(e|E) [+-] digits], with at
// least one mantissa digit. from_chars alone would also take "inf" and "nan".
bool has_number_syntax(std::string_view s, bool& integral) {
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  integral = true;
  if (i < n && s[i] == '.') {
    integral = false;
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    integral = false;
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

// A finite number, as Int when written without fraction or exponent and in
// range, else as Real. Nothing for non-numbers and numbers beyond a double.
std::optional<Value> parse_number(std::string_view s) {
  bool integral = false;
  if (!has_number_syntax(s, integral)) return std::nullopt;
  // from_chars takes a leading minus but no plus. The syntax check has passed, so the text is not
  // empty and front() is valid.
  if (s.front() == '+') s.remove_prefix(1);
  const char* end = s.data() + s.size();
  if (integral) {
    std::int64_t i = 0;
    auto [p, ec] = std::from_chars(s.data(), end, i);
    // An integer too large for 64 bits falls through to the double below: 9223372036854775808, one
    // past the maximum, becomes a Real instead of being lost.
    if (ec == std::errc() && p == end) return Value(i);
  }
  double d = 0.0;
  auto [p, ec] = std::from_chars(s.data(), end, d);
  if (ec != std::errc() || p != end || !std::isfinite(d)) return std::nullopt;
  return Value(d);
}

bool names_non_finite(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  return equals_ignore_case(s, "nan") || equals_ignore_case(s, "inf") || equals_ignore_case(s, "infinity");
}

// Expects the opening quote at index 0, as parse_value has checked, and starts behind it. The
// first unescaped quote must be the last character, so "a" b is refused. A lone backslash at the
// very end is taken as text, and the loop then runs out and reports the missing quote.
Parsed parse_quoted(std::string_view s) {
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      if (i + 1 != s.size()) return malformed("text after the closing quote");
      return {Outcome::Value, Value(std::move(out))};
    }
    if (c == '\\' && i + 1 < s.size()) {
      char e = s[++i];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '"':
        case '\\': out += e; break;
        default:  // an unknown escape stands for itself
          out += '\\';
          out += e;
      }
      continue;
    }
    out += c;
  }
  return malformed("unterminated quoted text");
}

Parsed parse_vector2(std::string_view s) {
  constexpr std::string_view kOpen = "Vector2(";
  // The caller has matched the prefix, so only the closing bracket and the room for it are checked
  // before the lengths below are subtracted.
  if (s.size() < kOpen.size() + 1 || s.back() != ')') return malformed("unreadable Vector2");
  std::string_view inner = s.substr(kOpen.size(), s.size() - kOpen.size() - 1);
  // Only the first comma splits. With three numbers, as in Vector2(1, 2, 3), the second part is
  // "2, 3", which is no number, so the key is dropped.
  std::size_t comma = inner.find(',');
  if (comma == std::string_view::npos) return malformed("unreadable Vector2");
  // A part is a float written in its shortest form, so -0.0 comes as "-0": the
  // sign must survive, which reading it as the integer 0 would lose.
  auto part = [](std::string_view text) -> std::optional<double> {
    auto n = parse_number(text);
    if (!n) return std::nullopt;
    double d = n->as_real();
    return (d == 0.0 && text.starts_with('-')) ? -0.0 : d;
  };
  auto x = part(trim(inner.substr(0, comma)));
  auto y = part(trim(inner.substr(comma + 1)));
  if (!x || !y) return absent("Vector2 without two finite numbers");
  Vec2 v(*x, *y);
  // The parts were finite as doubles, but the vector holds floats: 1e300 gets past parse_number
  // and is caught here.
  if (!v.is_finite()) return absent("Vector2 out of range");
  return {Outcome::Value, Value(v)};
}

// Tries the exact forms first and numbers after them. Once parse_number has failed, the remaining
// checks only choose the wording of the warning: "1e999" has number syntax and is called out of
// range, while a bare word is unreadable.
Parsed parse_value(std::string_view s) {
  if (s.empty()) return absent("empty value");
  if (s == "true") return {Outcome::Value, Value(true)};
  if (s == "false") return {Outcome::Value, Value(false)};
  if (s.front() == '"') return parse_quoted(s);
  if (s.starts_with("Vector2(")) return parse_vector2(s);
  if (auto n = parse_number(s)) return {Outcome::Value, std::move(*n)};
  if (names_non_finite(s)) return absent("not a finite number");
  bool integral = false;
  if (has_number_syntax(s, integral)) return absent("number out of range");
  return absent("unreadable value");
}

std::string format_real(double d) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);  // shortest form that rereads exactly
  std::string out(buf, ec == std::errc() ? p : buf);
  // Without a point or exponent the text would come back as an Int. 2.0 formats as "2" and gets
  // ".0", while 1e+30 is left alone. Expects a finite number, which parse_number and storable see
  // to.
  if (out.find_first_of(".eE") == std::string::npos) out += ".0";
  return out;
}

// Needs no ".0" as format_real does, because parse_vector2 reads each part as a real anyway.
std::string format_float(float f) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, ec == std::errc() ? p : buf);
}

// The inverse of parse_quoted. Line feeds have to be escaped, because the loader cuts the text
// into lines before it looks at quotes; a raw one would split the value in two.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

std::string format_value(const Value& v) {
  switch (v.type()) {
    case Value::Type::Bool: return v.as_bool() ? "true" : "false";
    case Value::Type::Int: return std::to_string(v.as_int());
    case Value::Type::Real: return format_real(v.as_real());
    case Value::Type::Vec2: {
      Vec2 p = v.as_vec2();
      return "Vector2(" + format_float(p.x) + ", " + format_float(p.y) + ")";
    }
    // Only texts get here: parse_value yields no other kind, and storable turns names into texts
    // and refuses the rest.
    default: return quote(v.as_string());
  }
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Used for both reading and writing, so a name that set_value accepts is one that the loader
// accepts too. The loader trims names, hence the ban on blanks at either end.
bool valid_section_name(std::string_view s) {
  return !s.empty() && trim(s) == s && !has_line_break(s) && s.find_first_of("[]") == std::string_view::npos;
}

// "=" is barred everywhere because the loader splits at the first one. The other three signs
// matter only in front, where they would make the line a header or a comment; a key such as a[0]
// is fine.
bool valid_key(std::string_view s) {
  return !s.empty() && trim(s) == s && !has_line_break(s) && s.find('=') == std::string_view::npos &&
         s.front() != '[' && s.front() != ';' && s.front() != '#';
}

// The value as the file can hold it, or nothing when it cannot.
std::optional<Value> storable(const Value& v) {
  switch (v.type()) {
    case Value::Type::Bool:
    case Value::Type::Int:
    case Value::Type::String: return v;
    // Stored as text at once, so the value has the same type before a save as after the next load.
    case Value::Type::Name: return Value(v.as_string());
    case Value::Type::Real:
      if (std::isfinite(v.as_real())) return v;
      return std::nullopt;
    case Value::Type::Vec2:
      if (v.as_vec2().is_finite()) return v;
      return std::nullopt;
    default: return std::nullopt;
  }
}

constexpr std::size_t kMaxSkipWarnings = 10;

// Temporary files that an earlier save of `path` left behind when it was
// killed between writing and renaming: ours by name, from a process that is
// gone. Removed, so they do not pile up for good.
void remove_stale_temporaries(const fs::path& path) {
  const std::string prefix = "." + path.filename().string() + ".tmp-";
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  // A folder that cannot be listed just ends the loop: this is housekeeping and must not stop the
  // save.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    long pid = 0;
    auto [p, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // After the prefix comes a process id, then "-" and a counter, as in "1234-0". Ids of zero or
    // below must not reach kill(), where they address groups of processes.
    if (err != std::errc() || p == rest.data() + rest.size() || *p != '-' || pid <= 0) continue;
    if (pid == static_cast<long>(::getpid())) continue;  // a save of this process may be under way
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH means it is
    // gone; a refusal for lack of permission means that it is still there, so its file is kept.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // its writer still runs
    std::error_code rm;
    if (fs::remove(it->path(), rm)) log_info(strfmt("SettingsFile: removed the stale %s", it->path().string().c_str()));
  }
}

// write() may take only part of the data or be interrupted by a signal, so it goes on with the
// rest. On false, errno still holds the cause for the caller.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

SettingsFile::Section* SettingsFile::find_section(std::string_view name) {
  for (auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

const SettingsFile::Section* SettingsFile::find_section(std::string_view name) const {
  for (const auto& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

// The reference points into the vector of sections, so adding or erasing a section can invalidate
// it. Use it before the next such change.
SettingsFile::Section& SettingsFile::section_for_write(std::string_view name) {
  if (Section* s = find_section(name)) return *s;
  sections_.push_back(Section{std::string(name), {}, {}});
  return sections_.back();
}

// Keeps order and values holding the same keys, each once, which to_string relies on. A repeated
// key takes the new value but keeps its first place: a=1, b=2, a=3 is written back as a=3, b=2.
void SettingsFile::put(Section& s, std::string_view key, Value value) {
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    it->second = std::move(value);
    return;
  }
  s.order.emplace_back(key);
  s.values.emplace(std::string(key), std::move(value));
}

bool SettingsFile::load(const fs::path& path) {
  clear();
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  std::optional<std::string> text = read_text_file(path);
  if (!text) {
    log_warning(strfmt("SettingsFile: unable to open %s", path.string().c_str()));
    return false;
  }
  // The answer is dropped on purpose: skipped lines have been logged and do not count as a failed
  // load.
  load_from_string(*text, path.string());
  return true;
}

bool SettingsFile::load_from_string(std::string_view text, std::string_view source) {
  clear();
  // A UTF-8 byte order mark would otherwise stand before the first "[" and hide that header.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string src(source);
  bool clean = true;
  // A huge damaged file must not flood the log: the first few lines are named, the rest counted.
  std::size_t skipped = 0;
  auto skip = [&](std::size_t line_no, const char* reason) {
    if (++skipped <= kMaxSkipWarnings)
      log_warning(strfmt("SettingsFile: %s:%zu: %s, line skipped", src.c_str(), line_no, reason));
    clean = false;
  };
  Section* current = nullptr;
  // Keys under a broken header belong to no section (not to the one before it,
  // where the next save would keep them); one line says so for all of them.
  bool under_broken_header = false, broken_keys_logged = false;
  std::size_t line_no = 0;
  while (!text.empty()) {
    ++line_no;
    std::size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // A line that starts with "[" and ends with "]" has at least two characters, so size() - 2
      // cannot wrap around. A lone "[" takes the other branch.
      std::string_view name = line.back() == ']' ? trim(line.substr(1, line.size() - 2)) : std::string_view();
      if (line.back() != ']' || !valid_section_name(name)) {
        skip(line_no, line.back() != ']' ? "unterminated section header" : "unreadable section name");
        current = nullptr;
        under_broken_header = true;
        broken_keys_logged = false;
        continue;
      }
      // Fetched anew at each header, so the pointer stays good even when adding a section moves
      // the others. A header seen before returns its existing section, and the keys of both blocks
      // merge.
      current = &section_for_write(name);
      under_broken_header = false;
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      skip(line_no, "no \"=\" in line");
      continue;
    }
    std::string_view key = trim(line.substr(0, eq));
    if (key.empty()) {
      skip(line_no, "empty key");
      continue;
    }
    if (!current) {
      if (!under_broken_header) {
        skip(line_no, "key outside any section");
      } else if (!broken_keys_logged) {
        if (++skipped <= kMaxSkipWarnings)
          log_warning(strfmt("SettingsFile: %s:%zu: key under a broken section header; it and the keys after it "
                             "are skipped up to the next header",
                             src.c_str(), line_no));
        broken_keys_logged = true;
      }
      continue;
    }
    // Everything after the first "=" belongs to the value, so it may hold further "=" signs. There
    // are no trailing comments: in "a=1 ; note" the whole rest is the value, and the line is
    // skipped as unreadable.
    Parsed parsed = parse_value(trim(line.substr(eq + 1)));
    if (parsed.outcome != Outcome::Value) {
      skip(line_no, parsed.reason);
      continue;
    }
    put(*current, key, std::move(parsed.value));
  }
  if (skipped > kMaxSkipWarnings)
    log_warning(strfmt("SettingsFile: %s: %zu more lines skipped", src.c_str(), skipped - kMaxSkipWarnings));
  return clean;
}

// The stored type is returned as it is, whatever the type of the fallback: a key written as "2"
// gives an Int even when the fallback is a Real.
Value SettingsFile::get_value(std::string_view section, std::string_view key, const Value& fallback) const {
  const Section* s = find_section(section);
  if (!s) return fallback;
  auto it = s->values.find(key);
  return it == s->values.end() ? fallback : it->second;
}

void SettingsFile::set_value(std::string_view section, std::string_view key, Value value) {
  // Comes before the name checks, so erasing under an unwritable name finds nothing and logs
  // nothing.
  if (value.is_nil()) {
    erase_section_key(section, key);
    return;
  }
  if (!valid_section_name(section) || !valid_key(key)) {
    log_warning(strfmt("SettingsFile: refused unwritable name [%.*s] %.*s", static_cast<int>(section.size()),
                       section.data(), static_cast<int>(key.size()), key.data()));
    return;
  }
  // Checked before section_for_write, so a refused value does not leave a new empty section
  // behind.
  std::optional<Value> v = storable(value);
  if (!v) {
    log_warning(strfmt("SettingsFile: refused value %s for [%.*s] %.*s", value.to_display().c_str(),
                       static_cast<int>(section.size()), section.data(), static_cast<int>(key.size()),
                       key.data()));
    return;
  }
  put(section_for_write(section), key, std::move(*v));
}

bool SettingsFile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

bool SettingsFile::has_section_key(std::string_view section, std::string_view key) const {
  const Section* s = find_section(section);
  return s && s->values.find(key) != s->values.end();
}

std::vector<std::string> SettingsFile::get_sections() const {
  std::vector<std::string> out;
  out.reserve(sections_.size());
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> SettingsFile::get_section_keys(std::string_view section) const {
  const Section* s = find_section(section);
  return s ? s->order : std::vector<std::string>{};
}

void SettingsFile::erase_section(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
}

void SettingsFile::erase_section_key(std::string_view section, std::string_view key) {
  Section* s = find_section(section);
  if (!s) return;
  auto it = s->values.find(key);
  if (it == s->values.end()) return;
  s->values.erase(it);
  std::erase(s->order, key);
  // Must come last: erase_section removes the object that s points to.
  if (s->order.empty()) erase_section(section);
}

std::string SettingsFile::to_string() const {
  std::string out;
  for (const auto& s : sections_) {
    if (!out.empty()) out += '\n';
    out += '[';
    out += s.name;
    out += "]\n";
    for (const auto& key : s.order) {
      out += key;
      out += '=';
      // at() throws for a missing key, so this depends on every key in order having its entry in
      // values.
      out += format_value(s.values.at(key));
      out += '\n';
    }
  }
  return out;
}

namespace {
// Relaxed access is enough, as the flag stands alone and no other data is published through it.
std::atomic<bool> flush_to_disk{true};
}  // namespace

void SettingsFile::set_flush_to_disk(bool flush) { flush_to_disk.store(flush, std::memory_order_relaxed); }
bool SettingsFile::flushes_to_disk() { return flush_to_disk.load(std::memory_order_relaxed); }

bool SettingsFile::save(const fs::path& path) const {
  const std::string text = to_string();
  // Takes the error number as an argument because later calls, such as the close and unlink on the
  // failure path, may overwrite errno.
  auto fail = [&](const char* step, int err) {
    log_warning(strfmt("SettingsFile: unable to save %s (%s: %s)", path.string().c_str(), step, std::strerror(err)));
    return false;
  };
  if (path.filename().empty()) return fail("no file name", EINVAL);
  remove_stale_temporaries(path);
  // A name of our own beside the target: same file system, so the rename is atomic.
  static std::atomic<unsigned> counter{0};
  fs::path tmp = path;
  // The process id keeps processes apart and the counter keeps saves within one process apart. The
  // pattern must match what remove_stale_temporaries parses, or leftovers would no longer be
  // recognised.
  tmp.replace_filename("." + path.filename().string() +
                       strfmt(".tmp-%ld-%u", static_cast<long>(::getpid()), counter.fetch_add(1)));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return fail("create", errno);
  int err = 0;
  const char* step = nullptr;
  if (!write_all(fd, text)) {
    err = errno, step = "write";
  } else if (flushes_to_disk() && ::fsync(fd) != 0) {
    err = errno, step = "flush";
  }
  // The descriptor is closed even after a failed write, but an error here is reported only when no
  // earlier step failed. Some write errors show up only at close, so it has to succeed before the
  // rename.
  if (::close(fd) != 0 && !step) err = errno, step = "close";
  if (!step && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno, step = "rename";
  if (step) {
    ::unlink(tmp.c_str());
    return fail(step, err);
  }
  // Make the rename itself durable; a failure here leaves a whole file either way.
  if (!flushes_to_disk()) return true;
  // The rename changes the folder's entry, not the file's contents, so the folder needs its own
  // fsync. A bare file name has no parent path and means the working directory.
  fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace engine
