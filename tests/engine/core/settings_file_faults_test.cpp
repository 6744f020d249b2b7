// Settings files under faults: a save killed between its temporary file and
// the rename leaves a file that the next save removes, and a badly damaged file
// names only its first few bad lines.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "support/scratch_dir.hpp"

TEST(SettingsFileFaults, TheNextSaveRemovesTemporariesOfKilledSaves) {
  ScratchDir dir;
  const std::filesystem::path target = dir / "start_screen.cfg";
  // A process that has ended: its pid is free (or reused by someone who is not saving this file).
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string stale = ".start_screen.cfg.tmp-" + std::to_string(child) + "-0";
  const std::string running = ".start_screen.cfg.tmp-" + std::to_string(::getppid()) + "-3";
  const std::string other = ".map_settings.cfg.tmp-" + std::to_string(child) + "-0";
  for (const std::string& name : {stale, running, other}) dir.write(name, "[half\n");

  engine::SettingsFile f;
  f.set_value("agreement", "user_agreement_accepted", true);
  ASSERT_TRUE(f.save(target));
  EXPECT_FALSE(std::filesystem::exists(dir / stale)) << "left by a save that was killed";
  EXPECT_TRUE(std::filesystem::exists(dir / running)) << "its process still runs";
  EXPECT_TRUE(std::filesystem::exists(dir / other)) << "another file's";
  EXPECT_EQ(ScratchDir::read(target), "[agreement]\nuser_agreement_accepted=true\n");
}

TEST(SettingsFileFaults, ADamagedFileNamesItsFirstBadLinesAndCountsTheRest) {
  std::string text = "[s]\nkept=1\n";
  for (int i = 0; i < 100000; ++i) text += "no key here\n";
  engine::SettingsFile f;
  engine::LogCapture log;
  EXPECT_FALSE(f.load_from_string(text, "big.cfg"));
  EXPECT_EQ(f.get_value("s", "kept"), engine::Value(1));
  ASSERT_EQ(log.entries().size(), 11u);
  EXPECT_TRUE(log.contains("big.cfg:3:"));
  EXPECT_TRUE(log.contains("99990 more lines skipped"));
}
