// The start screen's answers file under faults: a damaged file counts as
// nothing accepted and the next answer starts it afresh; a file that exists
// but cannot be read is never overwritten; a huge damaged file is rejected
// without flooding the log.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "support/settings_fixture.hpp"
#include "game/menus/start_screen_config.hpp"

namespace cfg = game::start_screen_config;

namespace {

class StartScreenAnswers : public UserDirTest {
 protected:
  std::filesystem::path file() const { return user_file(cfg::FILE_NAME); }
};

}  // namespace

TEST_F(StartScreenAnswers, ADamagedFileCountsAsNothingAcceptedAndTheNextAnswerStartsItAfresh) {
  const char* damaged[] = {
      "[agreement]\nuser_agreement_accepted=true\nthis line is not a key\n",
      "[agreement]\nuser_agreement_accepted=true\n[announcement\nhide_start_announcement=true\n",
      "[agreement]\nuser_agreement_accepted=true\nhide=Vector2(nan, 1)\n",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    write_user_file(cfg::FILE_NAME, text);
    engine::LogCapture log;
    EXPECT_FALSE(cfg::read_flag("agreement", "user_agreement_accepted"));
    EXPECT_TRUE(log.contains("damaged"));
    ASSERT_TRUE(cfg::write_flag("free_notice", "hide_start_free_notice"));
    EXPECT_EQ(read_user_file(cfg::FILE_NAME), "[free_notice]\nhide_start_free_notice=true\n");
  }
  // A whole file keeps what it holds.
  ASSERT_TRUE(cfg::write_flag("agreement", "user_agreement_accepted"));
  EXPECT_TRUE(cfg::read_flag("agreement", "user_agreement_accepted"));
  EXPECT_TRUE(cfg::read_flag("free_notice", "hide_start_free_notice"));
}

TEST_F(StartScreenAnswers, AFileThatCannotBeReadIsNotOverwritten) {
  // Something that is there but yields no text: a pipe stands in for any such
  // file, since a file without read permission is readable to root.
  ASSERT_EQ(::mkfifo(file().c_str(), 0644), 0);
  engine::LogCapture log;
  EXPECT_FALSE(cfg::read_flag("agreement", "user_agreement_accepted"));
  EXPECT_FALSE(cfg::write_flag("agreement", "user_agreement_accepted")) << "nothing was saved";
  EXPECT_TRUE(std::filesystem::is_fifo(file())) << "the file is left as it was";
  EXPECT_TRUE(log.contains("kept as it is"));
  std::filesystem::remove(file());

  if (::geteuid() == 0) return;  // root reads a file of mode 000 all the same
  write_user_file(cfg::FILE_NAME, "[announcement]\nhide_start_announcement=true\n");
  std::filesystem::permissions(file(), std::filesystem::perms::none);
  EXPECT_FALSE(cfg::write_flag("agreement", "user_agreement_accepted"));
  std::filesystem::permissions(file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(read_user_file(cfg::FILE_NAME), "[announcement]\nhide_start_announcement=true\n");
}

TEST_F(StartScreenAnswers, AHugeDamagedFileIsRejectedQuicklyAndQuietly) {
  std::string junk;
  junk.reserve(20u << 20);
  while (junk.size() < (20u << 20)) junk += "garbage line without a key\n";
  write_user_file(cfg::FILE_NAME, "[agreement]\nuser_agreement_accepted=true\n" + junk);
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(cfg::read_flag("agreement", "user_agreement_accepted"));
  EXPECT_LE(log.entries().size(), 3u);
  ASSERT_TRUE(cfg::write_flag("agreement", "user_agreement_accepted"));
  EXPECT_TRUE(cfg::read_flag("agreement", "user_agreement_accepted"));
}
