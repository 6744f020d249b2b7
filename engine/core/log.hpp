#pragma once
// The log sink: plain, warning and error lines. Tests capture lines with LogCapture.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void log_line(LogLevel level, const std::string& text);
inline void log_info(const std::string& text) { log_line(LogLevel::Info, text); }
inline void log_warning(const std::string& text) { log_line(LogLevel::Warning, text); }
inline void log_error(const std::string& text) { log_line(LogLevel::Error, text); }

// printf-style formatting into a std::string (the game's log lines are printf shaped).
std::string strfmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text without white space (blanks, tabs, line breaks) at either end.
std::string strip_edges(std::string_view text);

struct LogEntry {
  LogLevel level;
  std::string text;
};

// Collects every line logged while it lives (and keeps them off stderr).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogEntry>& entries() const { return entries_; }
  bool contains(const std::string& needle) const;
  void clear() { entries_.clear(); }

 private:
  friend void log_line(LogLevel, const std::string&);
  std::vector<LogEntry> entries_;
  LogCapture* previous_ = nullptr;
};

// Silences plain lines on stderr (tools that print JSON on stdout keep the log quiet).
void set_log_quiet(bool quiet);

}  // namespace engine
