#pragma once
// What the fuzz targets share: a scratch per-user data folder for the stores,
// and the way a target reports a broken promise (an abort, which libFuzzer
// keeps as a finding with its input).
#include <unistd.h>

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

// Made on first use and removed at exit; in memory when it can be, since a
// file opened for every input on a busy disk slows a run a hundredfold.
inline const std::filesystem::path& user_dir(const char* target) {
  static const std::filesystem::path dir = [target] {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/arena-" + target + "-XXXXXX";
    if (!::mkdtemp(tmpl.data())) finding(target, "no scratch folder");
    engine::set_user_data_dir_override(tmpl);
    engine::set_log_quiet(true);
    return std::filesystem::path(tmpl);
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
