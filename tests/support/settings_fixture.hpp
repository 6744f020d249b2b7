#pragma once
// A scratch per-user data folder for one test: the stores read and write
// their files there and nowhere else. The folder is thrown away, so its saves
// do not wait for the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "engine/core/paths.hpp"
#include "engine/core/settings_file.hpp"
#include "support/scratch_dir.hpp"

class UserDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::set_user_data_dir_override(user_dir_.path());
    engine::SettingsFile::set_flush_to_disk(false);
  }
  void TearDown() override {
    engine::SettingsFile::set_flush_to_disk(true);
    engine::set_user_data_dir_override({});
  }

  std::filesystem::path user_file(const std::string& name) const { return user_dir_ / name; }
  void write_user_file(const std::string& name, const std::string& text) const { user_dir_.write(name, text); }
  std::string read_user_file(const std::string& name) const { return ScratchDir::read(user_file(name)); }
  bool user_file_exists(const std::string& name) const { return std::filesystem::exists(user_file(name)); }
  // Puts something under the name that is there but yields no text: a pipe
  // stands in for any such file, since a file without read permission is
  // readable to root.
  bool make_unreadable_user_file(const std::string& name) const {
    return ::mkfifo(user_file(name).c_str(), 0644) == 0;
  }
  bool user_file_is_untouched_pipe(const std::string& name) const {
    return std::filesystem::is_fifo(std::filesystem::symlink_status(user_file(name)));
  }

  ScratchDir user_dir_;
};

#include <signal.h>
#include <sys/resource.h>

// Caps the size of files this process writes while it lives, so a save fails
// part-way the way it would on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit capped = old_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_handler_ = SIG_DFL;
};
