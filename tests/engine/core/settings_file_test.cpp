/*
 * Checks how SettingsFile turns typed values into sectioned text and back, and how it saves and
 * loads that text on disk. Most tests fill an object through set_value or load_from_string and
 * judge it by to_string, get_value and its lists of sections and keys, while a LogCapture gathers
 * the warnings logged meanwhile. Tests that touch the disk work in a ScratchDir and list it
 * afterwards for leftovers. The flush switch, the file size limit and its signal belong to the
 * whole process, so the tests that change them also put them back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <random>

#include "engine/core/log.hpp"
#include "engine/core/settings_file.hpp"
#include "support/scratch_dir.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Every file name in a folder, to see that a save left no temporary file behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // A directory_iterator gives entries in no set order, so they are sorted to compare with a fixed
  // list.
  std::sort(out.begin(), out.end());
  return out;
}

// Passes the written text of f through a fresh object, so nothing but the text can carry a value
// across. A failed read is reported with EXPECT because ASSERT cannot return from a function that
// has a result.
SettingsFile reread(const SettingsFile& f) {
  SettingsFile g;
  EXPECT_TRUE(g.load_from_string(f.to_string()));
  return g;
}

}  // namespace

TEST(SettingsFile, ValuesRoundTripWithTheirKinds) {
  struct Case {
    const char* name;
    Value value;
    const char* written;  // the value's text in the file, when it matters
  };
  // The written form has to keep the kind as well as the number: 2.0 must not become 2, which
  // would read back as an int. A null text leaves the spelling free and checks only what comes
  // back.
  const Case cases[] = {
      {"zoom", 0.92, "0.92"},
      {"scale", 1.5, "1.5"},
      {"integral_real", 2.0, "2.0"},
      {"big_integral_real", 1e20, nullptr},
      {"tiny_real", 1e-300, nullptr},
      {"third", 1.0 / 3.0, nullptr},
      {"negative_zero", -0.0, nullptr},
      {"int", 42, "42"},
      {"negative_int", -7, "-7"},
      {"int_max", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {"int_min", std::numeric_limits<std::int64_t>::min(), nullptr},
      {"yes", true, "true"},
      {"no", false, "false"},
      {"quoted", "say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {"lines", "a\nb\r\tc", R"("a\nb\r\tc")"},
      {"ini_chars", "x=1 ; [y] # z", nullptr},
      {"chinese", "主菜单BGM", "\"主菜单BGM\""},
      {"empty_text", "", "\"\""},
      {"vector", Vec2(1.5f, -2.25f), "Vector2(1.5, -2.25)"},
      {"vector_negative_zero", Vec2(-0.0f, 1.0f), "Vector2(-0, 1)"},
  };
  SettingsFile f;
  for (const auto& c : cases) f.set_value("values", c.name, c.value);
  const std::string text = f.to_string();
  for (const auto& c : cases) {
    if (c.written) {
      EXPECT_NE(text.find(std::string(c.name) + "=" + c.written + "\n"), std::string::npos) << text;
    }
  }

  SettingsFile g = reread(f);
  for (const auto& c : cases) {
    Value got = g.get_value("values", c.name);
    // The kind is compared on its own, so a real that came back as an int fails whatever the
    // equality below makes of the two.
    EXPECT_EQ(got.type(), c.value.type()) << c.name;
    EXPECT_EQ(got, c.value) << c.name << ": " << got.to_display();
    // -0.0 equals 0.0 in a plain comparison, so a lost minus sign shows only in the sign bit.
    if (c.value.is_real()) {
      EXPECT_EQ(std::signbit(got.as_real()), std::signbit(c.value.as_real())) << c.name;
    }
    // Only x is looked at, since the case with a negative zero has it there: Vec2(-0.0f, 1.0f).
    if (c.value.is_vec2()) {
      EXPECT_EQ(std::signbit(got.as_vec2().x), std::signbit(c.value.as_vec2().x)) << c.name;
    }
  }
  EXPECT_NEAR(g.get_value("values", "zoom").as_real(), 0.92, 0.001);
  EXPECT_NEAR(g.get_value("values", "scale").as_real(), 1.5, 0.001);
  // Writing what was read gives the same text again, so repeated loads and saves do not make a
  // file drift.
  EXPECT_EQ(g.to_string(), text);
}

TEST(SettingsFile, ReadsHandWrittenFilesWithSlashKeysCommentsAndBlanks) {
  // Mixes what an editor may leave behind: a byte order mark, both kinds of line end, spaces
  // around key and value, both comment signs, blank lines and a section opened twice. None of it
  // counts as damage, so the load succeeds without a warning.
  const char* text =
      "\xEF\xBB\xBF; written by hand\r\n"
      "[actor_parameters]\r\n"
      "  brolo/max_hp = 250.0  \r\n"
      "# another comment\n"
      "gorvak/move_speed=310\n"
      "\n"
      "[ability_parameters]\n"
      "gorvak/GorvakAbility/rocket_damage=12.5\n"
      "[actor_parameters]\n"
      "brolo/mass=2\n"
      "brolo/max_hp=300.0\n";
  SettingsFile f;
  LogCapture log;
  EXPECT_TRUE(f.load_from_string(text));
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(f.get_sections(), (std::vector<std::string>{"actor_parameters", "ability_parameters"}));
  // A repeated section continues the first; a repeated key keeps its place and takes the later value.
  EXPECT_EQ(f.get_section_keys("actor_parameters"),
            (std::vector<std::string>{"brolo/max_hp", "gorvak/move_speed", "brolo/mass"}));
  EXPECT_EQ(f.get_value("actor_parameters", "brolo/max_hp"), Value(300.0));
  // 310 has no decimal point and so reads as an int, while 250.0 and 300.0 in the same section are
  // reals.
  EXPECT_TRUE(f.get_value("actor_parameters", "gorvak/move_speed").is_int());
  EXPECT_DOUBLE_EQ(f.get_value("ability_parameters", "gorvak/GorvakAbility/rocket_damage").as_real(), 12.5);
  EXPECT_TRUE(f.has_section_key("ability_parameters", "gorvak/GorvakAbility/rocket_damage"));
  // Keys are matched by exact case.
  EXPECT_FALSE(f.has_section_key("ability_parameters", "gorvak/gorvakability/rocket_damage"));
  EXPECT_EQ(f.get_value("ability_parameters", "missing", 7), Value(7));
  // The key exists in another section, but a lookup never leaves the section it names, so the
  // fallback comes back.
  EXPECT_EQ(f.get_value("no_section", "brolo/mass", "fallback"), Value("fallback"));
}

TEST(SettingsFile, MalformedLinesAreSkippedWithOneWarningEach) {
  struct Case {
    const char* line;
    const char* why;
    bool header = false;  // a broken header: the keys after it belong to no section
  };
  const Case cases[] = {
      {"no equals sign here", "no \"=\""},
      {"[unterminated", "unterminated section header", true},
      {"[]", "unreadable section name", true},
      {"[a]b]", "unreadable section name", true},
      {"= 5", "empty key"},
      {"text=\"never closed", "unterminated quoted text"},
      {"text=\"closed\" trailing", "text after the closing quote"},
      {"v=Vector2(1 2)", "unreadable Vector2"},
  };
  for (const auto& c : cases) {
    std::string text = std::string("[s]\nbefore=1\n") + c.line + "\nafter=2\n";
    SettingsFile f;
    LogCapture log;
    EXPECT_FALSE(f.load_from_string(text, "user://bad.cfg")) << c.line;
    // A broken header logs twice, once for itself and once for the key under it. This is an ASSERT
    // because the checks below read the first entry.
    ASSERT_EQ(log.entries().size(), c.header ? 2u : 1u) << c.line;
    EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.contains("user://bad.cfg:3:")) << log.entries()[0].text;
    EXPECT_TRUE(log.contains(c.why)) << log.entries()[0].text;
    EXPECT_EQ(f.get_value("s", "before"), Value(1)) << c.line;
    EXPECT_EQ(f.has_section_key("s", "after"), !c.header) << c.line;
    if (c.header) {
      EXPECT_TRUE(log.contains("user://bad.cfg:4: key under a broken section header")) << c.line;
    }
  }
  {
    // The keys of a damaged section never land in the one before it, nor in its next save.
    SettingsFile f;
    LogCapture log;
    // The header of multiplayer lacks its bracket. If its keys fell through to duel, width would
    // turn from 900 into 300 and a height would appear there.
    EXPECT_FALSE(f.load_from_string("[duel]\nwidth=900\n[multiplayer\nwidth=300\nheight=300\n[debug]\nk=1\n",
                                    "map_settings.cfg"));
    EXPECT_EQ(f.get_value("duel", "width"), Value(900));
    EXPECT_FALSE(f.has_section_key("duel", "height"));
    EXPECT_EQ(f.get_value("debug", "k"), Value(1)) << "a valid header starts a section again";
    EXPECT_EQ(log.entries().size(), 2u) << "one line for the header, one for all the keys under it";
    SettingsFile saved = reread(f);
    EXPECT_EQ(saved.get_section_keys("duel"), std::vector<std::string>{"width"});
    EXPECT_EQ(saved.get_value("duel", "width"), Value(900));
  }
  SettingsFile f;
  LogCapture log;
  // A key before the first header is dropped and makes the load return false, yet the section
  // after it is still read.
  EXPECT_FALSE(f.load_from_string("orphan=1\n[s]\nk=2\n", "x.cfg"));
  EXPECT_TRUE(log.contains("x.cfg:1: key outside any section"));
  EXPECT_EQ(f.get_sections(), std::vector<std::string>{"s"});
}

TEST(SettingsFile, NonFiniteAndNonNumericValuesLeaveTheKeyAbsent) {
  // Several of these look nearly valid. 1e999 is too large for a double, and 1e39 fits a double
  // but not the float parts of a Vec2. A comment cannot follow a value on its line, true and false
  // must be lower case, and an empty text needs its quotes.
  const char* values[] = {"nan", "NaN", "-nan", "inf", "-inf", "+Infinity", "1e999", "-1e999", "0x10", "1.2.3",
                          "12abc", "abc", "", "1.5 ; comment", "Vector2(nan, 1)", "Vector2(1e39, 0)", "TRUE"};
  for (const char* v : values) {
    SettingsFile f;
    LogCapture log;
    // The key after the bad one must still load, and the missing width must fall back to the
    // caller's default of 900.0 rather than to zero or a partly read number such as 12 from
    // "12abc".
    f.load_from_string(std::string("[map]\nwidth=") + v + "\nheight=750.0\n");
    EXPECT_FALSE(f.has_section_key("map", "width")) << v;
    EXPECT_EQ(f.get_value("map", "width", 900.0), Value(900.0)) << v;
    EXPECT_EQ(f.get_value("map", "height"), Value(750.0)) << v;
    EXPECT_EQ(log.entries().size(), 1u) << v;
  }
}

TEST(SettingsFile, OneKeyWriteKeepsOtherSectionsAndTheirOrder) {
  const char* original =
      "[duel]\n"
      "width=750.0\n"
      "height=750.0\n"
      "camera_zoom=0.92\n"
      "\n"
      "[multiplayer]\n"
      "width=1960.0\n"
      "height=1080.0\n"
      "camera_zoom=0.6\n"
      "\n"
      "[texture_scales]\n"
      "brolo/idle=1.25\n";
  SettingsFile f;
  ASSERT_TRUE(f.load_from_string(original));
  // The text is already in the form the writer produces, so any difference after the edits below
  // comes from those edits alone.
  EXPECT_EQ(f.to_string(), original);
  // An existing key changes in place, while a new key goes to the end of its own section, ahead of
  // the blank line that parts it from the next.
  f.set_value("multiplayer", "height", 1200.0);
  f.set_value("duel", "extra", true);
  EXPECT_EQ(f.to_string(),
            "[duel]\nwidth=750.0\nheight=750.0\ncamera_zoom=0.92\nextra=true\n\n"
            "[multiplayer]\nwidth=1960.0\nheight=1200.0\ncamera_zoom=0.6\n\n"
            "[texture_scales]\nbrolo/idle=1.25\n");
}

TEST(SettingsFile, EditingAndRefusedWrites) {
  SettingsFile f;
  f.set_value("a", "k1", 1);
  f.set_value("a", "k2", 2);
  f.set_value("b", "k", 3);
  f.set_value("a", "k1", Value());  // nil erases
  EXPECT_EQ(f.get_section_keys("a"), std::vector<std::string>{"k2"});
  f.erase_section_key("a", "k2");  // the last key takes its section along
  EXPECT_FALSE(f.has_section("a"));
  EXPECT_EQ(f.get_sections(), std::vector<std::string>{"b"});

  // Values and names the file could not read back are refused; the old value stays.
  LogCapture log;
  const Value bad_values[] = {std::nan(""), std::numeric_limits<double>::infinity(), Vec2(NAN, 0.0f),
                              Rect2(0, 0, 1, 1), Color(1, 0, 0), ValueList{1, 2}, ValueMap{{"x", 1}}};
  for (const auto& v : bad_values) f.set_value("b", "k", v);
  // Each of these would come back as something else: outer spaces are trimmed, "a=b" would end at
  // its equals sign, a line break would split the line, and a leading bracket, semicolon or hash
  // would make it a header or a comment.
  const char* bad_keys[] = {"", " k", "k ", "a=b", "line\nbreak", "[k", ";k", "#k"};
  for (const char* k : bad_keys) f.set_value("b", k, 1);
  const char* bad_sections[] = {"", " s", "s]", "[s", "s\nt"};
  for (const char* s : bad_sections) f.set_value(s, "k", 1);
  // Each refused write logs one entry, here 7 + 8 + 5 = 20.
  EXPECT_EQ(log.entries().size(), std::size(bad_values) + std::size(bad_keys) + std::size(bad_sections));
  // The refused section names leave no empty section behind either.
  EXPECT_EQ(f.to_string(), "[b]\nk=3\n");

  // A StringName is written as quoted text, so it returns as an ordinary string and its own kind
  // is not kept.
  f.set_value("b", "name", StringName("idle"));
  EXPECT_TRUE(reread(f).get_value("b", "name").is_string());
  f.erase_section("b");
  EXPECT_EQ(f.to_string(), "");
  f.set_value("c", "k", 1);
  f.clear();
  EXPECT_TRUE(f.get_sections().empty());
}

TEST(SettingsFile, SavesAndLoadsFiles) {
  EXPECT_TRUE(SettingsFile::flushes_to_disk()) << "saves wait for the disk unless a test says otherwise";
  // Without the wait for the disk a save writes the same file the same way.
  struct FlushBack {
    // The switch is static and shared by all settings files. A destructor turns it back on even
    // when a failed ASSERT leaves the test early.
    ~FlushBack() { SettingsFile::set_flush_to_disk(true); }
  } flush_back;
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "waiting for the disk" : "not waiting for the disk");
    SettingsFile::set_flush_to_disk(flush);
    // Each pass gets its own folder, so the listing below shows only what this pass wrote.
    ScratchDir dir;
    const fs::path file = dir / "map_settings.cfg";
    SettingsFile f;
    f.set_value("duel", "camera_zoom", 0.92);
    f.set_value("duel", "width", 750.0);
    ASSERT_TRUE(f.save(file));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"map_settings.cfg"});
    SettingsFile g;
    ASSERT_TRUE(g.load(file));
    EXPECT_EQ(g.to_string(), f.to_string());
    // Saving again replaces the whole file.
    g.erase_section_key("duel", "width");
    ASSERT_TRUE(g.save(file));
    EXPECT_EQ(ScratchDir::read(file), "[duel]\ncamera_zoom=0.92\n");
    // An empty file is a valid file.
    ASSERT_TRUE(SettingsFile().save(file));
    EXPECT_EQ(ScratchDir::read(file), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"map_settings.cfg"});
  }

  ScratchDir dir;

  LogCapture log;
  SettingsFile h;
  // Put there so that a failed load can be seen to empty the object instead of leaving the old
  // settings in it.
  h.set_value("stale", "k", 1);
  EXPECT_FALSE(h.load(dir / "missing.cfg"));  // no file means no settings: no warning
  EXPECT_TRUE(log.entries().empty());
  EXPECT_TRUE(h.get_sections().empty());
  // A folder under that name exists but cannot be read as a file, so unlike a missing file it does
  // log a warning.
  fs::create_directory(dir / "folder.cfg");
  EXPECT_FALSE(h.load(dir / "folder.cfg"));
  EXPECT_TRUE(log.contains("unable to open"));
}

TEST(SettingsFile, FailedSaveLeavesTheOldFileWholeAndNoTemporaryFile) {
  ScratchDir dir;
  const fs::path file = dir.write("settings.cfg", "[old]\nkeep=1\n");
  SettingsFile big;
  // Two hundred lines make far more than the 64 bytes allowed further down, so that save has to
  // stop part of the way through.
  for (int i = 0; i < 200; ++i) big.set_value("new", "key_" + std::to_string(i), i * 0.5);

  struct Case {
    const char* name;
    fs::path target;
  };
  // Root ignores permissions, so failures are provoked through the file system's shape.
  dir.write("plain_file", "not a folder");
  fs::create_directories(dir / "folder_target/child");
  const Case shape_cases[] = {
      {"folder is a regular file", dir / "plain_file/settings.cfg"},
      {"folder does not exist", dir / "no_such_folder/settings.cfg"},
      {"target is a non-empty folder", dir / "folder_target"},
  };
  for (const auto& c : shape_cases) {
    LogCapture log;
    EXPECT_FALSE(big.save(c.target)) << c.name;
    EXPECT_TRUE(log.contains("unable to save")) << c.name;
  }
  // The failed save must not have cleared the folder to make room for its file.
  EXPECT_TRUE(fs::is_directory(dir / "folder_target/child"));

  // A write that fails half-way (the file size limit stands in for a full disk).
  struct sigaction ignore {}, previous {};
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with an error instead, and save can report it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered. The hard limit stays as it was, because a process without
  // privileges could not raise that one again.
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  bool saved = true;
  {
    LogCapture log;
    saved = big.save(file);
    EXPECT_TRUE(log.contains("write"));
  }
  // The limit goes back before the signal handler, so the process never runs with the small limit
  // and the deadly default together. The result of the save is checked only after both are
  // restored.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(saved);

  EXPECT_EQ(ScratchDir::read(file), "[old]\nkeep=1\n");
  // After four failed saves only the files made by the test remain, and the missing folder named
  // in one case was not created.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder_target", "plain_file", "settings.cfg"}));
  ASSERT_TRUE(big.save(file));  // and with room again it works
  SettingsFile g;
  ASSERT_TRUE(g.load(file));
  // The last key holds 199 * 0.5 = 99.5, so finding it shows that the file was written to its end.
  EXPECT_EQ(g.get_value("new", "key_199"), Value(99.5));
}

// Random and mutated texts: never a crash, and what was read writes back as a
// fixed point (reading the written text gives the same text again).
TEST(SettingsFile, SurvivesRandomAndMutatedInput) {
  const std::string seed_text =
      "[actor_parameters]\nbrolo/max_hp=250.0\ngorvak/mass=1.5\n\n[ui_sound_enabled]\nbutton_click=false\n"
      "[texts]\nlabel=\"a \\\"b\\\" \\\\ c\\n\"\nv=Vector2(1, 2)\nn=-12\n";
  // The last three bytes form one Chinese character in UTF-8. They are drawn one at a time, so the
  // texts often hold broken sequences.
  const std::string alphabet = "[]=\"\\;#\n\r\t ./-+eE0123456789abcxyzVector2(),naif\xE4\xB8\xAD";
  // The seed is fixed, so a failing round comes up again on the next run.
  std::mt19937 gen(20240601);
  // Processor time, not wall time: a loaded machine must not fail the speed check.
  const std::clock_t start = std::clock();
  LogCapture log;  // keeps the expected warnings off the test output
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Every third round is pure noise of 0 to 199 bytes: odd rounds such as 3 draw from all byte
    // values, even ones such as 6 from the alphabet. The other rounds make 1 to 8 edits to a valid
    // text, which gets deeper into the parser than noise does.
    if (round % 3 == 0) {
      std::size_t len = gen() % 200;
      for (std::size_t i = 0; i < len; ++i)
        text += (round % 2) ? static_cast<char>(gen() & 0xFF) : alphabet[gen() % alphabet.size()];
    } else {
      text = seed_text;
      int edits = 1 + static_cast<int>(gen() % 8);
      // Erasing can use up the text, and the remainder by its size below would then divide by
      // zero, so the edits stop there.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        std::size_t pos = gen() % text.size();
        // The edits remove up to four bytes, insert one from the alphabet, overwrite one with any
        // value, or copy up to eleven bytes from elsewhere in the text, which can double keys and
        // headers.
        switch (gen() % 4) {
          case 0: text.erase(pos, 1 + gen() % 4); break;
          case 1: text.insert(pos, 1, alphabet[gen() % alphabet.size()]); break;
          case 2: text[pos] = static_cast<char>(gen() & 0xFF); break;
          default: text.insert(pos, text.substr(gen() % text.size(), gen() % 12)); break;
        }
      }
    }
    SettingsFile f;
    // The result is not checked, as damaged input may rightly return false. What counts is that
    // whatever was kept can be written and read again without an error.
    f.load_from_string(text);
    const std::string written = f.to_string();
    SettingsFile g;
    EXPECT_TRUE(g.load_from_string(written)) << "input: " << text << "\nwritten: " << written;
    ASSERT_EQ(g.to_string(), written) << "input: " << text;
    // Emptied each round, so the warnings of 3000 inputs do not pile up.
    log.clear();
  }
  EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 1.0);
}
