/*
 * Sends formatted text to stderr or to the innermost live capture. Every line goes through
 * log_line, which holds one mutex while it picks the destination, so output from several threads
 * stays whole. Captures form a stack through g_capture and previous_.
 */
#include "engine/core/log.hpp"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
LogCapture* g_capture = nullptr;
bool g_quiet = false;
// Decoding threads log too; their lines must not tear or race a capture.
std::mutex g_log_mutex;
}  // namespace

void log_line(LogLevel level, const std::string& text) {
  std::lock_guard lock(g_log_mutex);
  // The capture test precedes the quiet test, so a capture also records Info lines that
  // set_log_quiet would drop.
  if (g_capture) {
    g_capture->entries_.push_back({level, text});
    return;
  }
  if (level == LogLevel::Info && g_quiet) return;
  const char* prefix = level == LogLevel::Warning ? "WARNING: " : level == LogLevel::Error ? "ERROR: " : "";
  std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

std::string strip_edges(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string strfmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Measuring uses up a va_list, hence the copy; args stays fresh for the second call.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One extra byte holds vsnprintf's terminator, trimmed afterwards.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
// Nested captures must end in reverse order of creation.
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(const std::string& needle) const {
  for (const auto& e : entries_)
    if (e.text.find(needle) != std::string::npos) return true;
  return false;
}

void set_log_quiet(bool quiet) { g_quiet = quiet; }

}  // namespace engine
