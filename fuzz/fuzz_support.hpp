#pragma once
// What the fuzz targets share: a scratch per-user data folder for the stores,
// and the way a target reports a broken promise (an abort, which libFuzzer
// keeps as a finding with its input).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"

namespace fuzz_support {

[[noreturn]] inline void finding(const char* target, const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "%s: %s\n%s\n", target, what, detail.c_str());
  std::abort();
}

// Made on first use as <base>/arena-<target>-<pid>, in memory when it can be
// (a file opened for every input on a busy disk slows a run a hundredfold).
// libFuzzer may end without running exit handlers, so the folders of earlier
// runs whose process is gone are removed here too.
inline const std::filesystem::path& user_dir(const char* target) {
  static const std::filesystem::path dir = [target] {
    namespace fs = std::filesystem;
    fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    const std::string prefix = std::string("arena-") + target + "-";
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (!name.starts_with(prefix)) continue;
      long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::error_code rm;
        fs::remove_all(it->path(), rm);
      }
    }
    fs::path made = base / (prefix + std::to_string(::getpid()));
    fs::create_directories(made, ec);
    if (ec) finding(target, "no scratch folder", made.string());
    engine::set_user_data_dir_override(made);
    engine::set_log_quiet(true);
    return made;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return true;
  }();
  (void)cleanup;
  return dir;
}

}  // namespace fuzz_support
