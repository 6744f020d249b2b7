// Every picture and sound the fighter data files and the game's fixed asset
// paths name must exist and load, and the sounds whose length drives a timing
// must have a fitting length. Uses SDL_image and SDL_mixer directly, so it
// checks the files themselves, whatever loader the game puts in front of them.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = ARENA_DATA_ROOT;

// Pictures and sounds named by the game's code rather than by a data file.
const std::vector<std::string> kFixedAssets = {
    "assets/audio/footsteps/step1",          "assets/audio/footsteps/step2",
    "assets/audio/footsteps/step3",          "assets/battle/arena_watermark",
    "assets/battle/kill_caption",            "assets/battle/sfx/kill",
    "assets/battle/sfx/result",              "assets/ui/sfx/menu_bgm.mp3",
    "assets/ui/sfx/button_click.mp3",        "assets/ui/sfx/character_select.mp3",
    "assets/ui/sfx/wheel_countdown.mp3",     "assets/ui/sfx/result_victory.mp3",
    "assets/ui/sponsorship/alipay_qr.jpg",   "assets/ui/sponsorship/wechat_qr.jpg",
    "assets/actors/brolo/basketball",        "assets/actors/gorvak/rocket",
    "assets/actors/gorvak/battle_idle",      "assets/actors/big_dog/sprites/chew",
    "assets/actors/big_dog/sprites/portrait", "assets/actors/big_dog/sprites/dash",
    "assets/actors/agent/aim_marker",        "assets/actors/agent/bullet",
    "assets/ui/sfx/wheel_roll.mp3",          "assets/ui/sfx/wheel_confirm.mp3",
    "assets/actors/purrkin/sprites/claw",    "assets/actors/spinzo/ping_pong_ball",
    "assets/actors/kelvo/laser",             "assets/actors/noxley/fate_ledger",
    "assets/actors/tiger/claw_mark",         "assets/actors/tiger/tooth_top",
    "assets/actors/tiger/tooth_bottom",      "assets/actors/grampo/phone",
    "assets/actors/mintra/note_1",           "assets/actors/mintra/note_2",
    "assets/actors/mintra/note_3",           "assets/actors/mintra/note_4",
    "assets/actors/mintra/note_5",           "assets/actors/mintra/note_6",
    "assets/actors/mintra/coin",             "assets/actors/mintra/ingot",
    "assets/actors/mintra/sfx_hit",
    "assets/actors/orvan/sfx/laser",         "assets/actors/orvan/sfx/laser_hit",
    "assets/actors/orvan/sfx/overheat",
    "assets/actors/rovik/tomato",            "assets/actors/rovik/target_marker",
    "assets/actors/hoodlum/cigarette",
    "assets/actors/starveil/projectiles/stone", "assets/actors/starveil/projectiles/spear",
    "assets/actors/starveil/projectiles/cleaver",
    "assets/actors/total_station/summon_burrow",        "assets/actors/total_station/shovel_charge",
    "assets/actors/total_station/shovel_release",       "assets/actors/total_station/shovel_hit",
    "assets/actors/total_station/civil_senior_default", "assets/actors/total_station/civil_senior_charge",
    "assets/actors/total_station/civil_senior_attack",
    "assets/actors/running_man/icecream_projectile", "assets/actors/running_man/sprites/run",
    "assets/actors/running_man/blinkdrive_start_frames/frame_00",
    "assets/actors/running_man/blinkdrive_start_frames/frame_01",
    "assets/actors/running_man/blinkdrive_start_frames/frame_02",
    "assets/actors/running_man/blinkdrive_start_frames/frame_03",
    "assets/actors/running_man/blinkdrive_start_frames/frame_04",
    "assets/actors/running_man/blinkdrive_start_frames/frame_05",
    "assets/actors/running_man/blinkdrive_start_frames/frame_06",
    "assets/actors/running_man/blinkdrive_start_frames/frame_07",
    "assets/actors/running_man/blinkdrive_start_frames/frame_08",
    "assets/actors/running_man/blinkdrive_start_frames/frame_09",
    "assets/actors/running_man/blinkdrive_start_frames/frame_10",
    "assets/actors/running_man/blinkdrive_start_frames/frame_11",
    "assets/actors/running_man/blinkdrive_start_frames/frame_12",
    "assets/actors/running_man/blinkdrive_start_frames/frame_13",
};

enum class Kind { kImage, kSound };

struct Resolved {
  fs::path file;
  Kind kind;
};

// The game's rule: a path without an extension is tried as .png, .jpg, then .ogg, .mp3, .wav.
std::optional<Resolved> resolve(const std::string& rel) {
  const fs::path base = kRoot / rel;
  if (base.has_extension() && fs::exists(base)) {
    const std::string ext = base.extension().string();
    return Resolved{base, (ext == ".png" || ext == ".jpg") ? Kind::kImage : Kind::kSound};
  }
  for (const char* ext : {".png", ".jpg"}) {
    if (fs::exists(base.string() + ext)) return Resolved{base.string() + ext, Kind::kImage};
  }
  for (const char* ext : {".ogg", ".mp3", ".wav"}) {
    if (fs::exists(base.string() + ext)) return Resolved{base.string() + ext, Kind::kSound};
  }
  return std::nullopt;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct DataFile {
  std::string id;
  std::set<std::string> asset_paths;                // every "assets/..." string in the file
  std::map<std::string, std::string> keyed_paths;   // "key": "assets/..." pairs (the sound library)
};

std::vector<DataFile> load_data_files() {
  std::vector<DataFile> out;
  const std::regex any_path(R"re("(assets/[^"]+)")re");
  const std::regex keyed(R"re("([A-Za-z0-9_]+)"\s*:\s*"(assets/[^"]+)")re");
  for (const auto& entry : fs::directory_iterator(kRoot / "data" / "actors")) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = read_file(entry.path());
    DataFile d;
    d.id = entry.path().stem().string();
    for (std::sregex_iterator it(text.begin(), text.end(), any_path), end; it != end; ++it) {
      d.asset_paths.insert((*it)[1]);
    }
    for (std::sregex_iterator it(text.begin(), text.end(), keyed), end; it != end; ++it) {
      d.keyed_paths[(*it)[1]] = (*it)[2];
    }
    out.push_back(std::move(d));
  }
  return out;
}

class AssetManifest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    IMG_Quit();
    SDL_Quit();
  }

  // Checks that a named asset exists and loads; returns the sound length in seconds, if a sound.
  static std::optional<double> check_loads(const std::string& rel, const std::string& who) {
    const auto res = resolve(rel);
    if (!res) {
      ADD_FAILURE() << who << ": no file for " << rel;
      return std::nullopt;
    }
    if (res->kind == Kind::kImage) {
      SDL_Surface* s = IMG_Load(res->file.c_str());
      EXPECT_NE(s, nullptr) << who << ": " << res->file << ": " << IMG_GetError();
      if (s) {
        EXPECT_GT(s->w, 0);
        EXPECT_GT(s->h, 0);
        SDL_FreeSurface(s);
      }
      return std::nullopt;
    }
    Mix_Chunk* c = Mix_LoadWAV(res->file.c_str());
    EXPECT_NE(c, nullptr) << who << ": " << res->file << ": " << Mix_GetError();
    if (!c) return std::nullopt;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const double bytes_per_frame = channels * (SDL_AUDIO_BITSIZE(format) / 8.0);
    const double seconds = c->alen / (bytes_per_frame * freq);
    Mix_FreeChunk(c);
    EXPECT_GT(seconds, 0.0) << who << ": " << rel << " is empty";
    return seconds;
  }
};

TEST_F(AssetManifest, EveryPathOfEveryFighterFileLoads) {
  const auto files = load_data_files();
  ASSERT_FALSE(files.empty()) << "no fighter data files under " << (kRoot / "data" / "actors");
  for (const auto& d : files) {
    EXPECT_FALSE(d.asset_paths.empty()) << d.id << " names no pictures or sounds";
    for (const auto& rel : d.asset_paths) check_loads(rel, d.id);
  }
}

TEST_F(AssetManifest, FixedAssetPathsLoad) {
  for (const auto& rel : kFixedAssets) check_loads(rel, "fixed path");
}

TEST_F(AssetManifest, TimingSoundsHaveFittingLengths) {
  // The charge and fire stages last as long as these sounds play, and fall back
  // to 5.66 s and 5.5 s without them: the sounds should keep that rhythm.
  struct Want {
    std::string fighter, key;
    double low, high;
  };
  const std::vector<Want> wants = {
      {"woofrel", "laser_charge", 5.5, 5.8},
      {"woofrel", "laser_fire", 5.35, 5.65},
  };
  const auto files = load_data_files();
  std::map<std::string, const DataFile*> by_id;
  for (const auto& d : files) by_id[d.id] = &d;
  for (const auto& w : wants) {
    ASSERT_TRUE(by_id.count(w.fighter)) << "no data file for " << w.fighter;
    const auto& lib = by_id[w.fighter]->keyed_paths;
    ASSERT_TRUE(lib.count(w.key)) << w.fighter << " has no sound " << w.key;
    const auto seconds = check_loads(lib.at(w.key), w.fighter);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_GE(*seconds, w.low) << w.fighter << "/" << w.key;
    EXPECT_LE(*seconds, w.high) << w.fighter << "/" << w.key;
  }

  // The end of a battle waits for the winner's victory sound.
  for (const auto& d : files) {
    const auto it = d.keyed_paths.find("victory");
    ASSERT_NE(it, d.keyed_paths.end()) << d.id << " has no victory sound";
    const auto seconds = check_loads(it->second, d.id);
    ASSERT_TRUE(seconds.has_value());
    EXPECT_LE(*seconds, 2.0) << d.id << "/victory is too long for the end of a battle";
  }

  // The menu music loops: at least 30 s before it repeats.
  const auto bgm = check_loads("assets/ui/sfx/menu_bgm.mp3", "menu");
  ASSERT_TRUE(bgm.has_value());
  EXPECT_GE(*bgm, 30.0);
}

}  // namespace

// The card fighters name their 52 faces by a pattern (suit word and rank), so the list is made here.
TEST_F(AssetManifest, CardDecksLoad) {
  std::vector<std::string> paths = {"assets/actors/dealer_guy/cards/card_back"};
  paths.push_back("assets/actors/french_gambler/shoe");
  for (const char* deck : {"dealer_guy", "french_gambler"})
    for (const char* suit : {"spade", "heart", "club", "diamond"})
      for (int rank = 1; rank <= 13; ++rank)
        paths.push_back("assets/actors/" + std::string(deck) + "/cards/" + suit + "_" + std::to_string(rank));
  for (const auto& rel : paths) check_loads(rel, "card deck");
}

// The gambler's recall waits for his two taunts to end (0.5 s and 0.6 s without them).
TEST_F(AssetManifest, GamblerTauntsKeepTheRecallsRhythm) {
  const auto files = load_data_files();
  const DataFile* gambler = nullptr;
  for (const auto& d : files)
    if (d.id == "french_gambler") gambler = &d;
  ASSERT_NE(gambler, nullptr);
  for (const auto& [key, low, high] : {std::tuple{"french_taunt_1", 0.45, 0.55}, std::tuple{"french_taunt_shoe", 0.55, 0.65}}) {
    ASSERT_TRUE(gambler->keyed_paths.count(key)) << key;
    const auto seconds = check_loads(gambler->keyed_paths.at(key), "french_gambler");
    ASSERT_TRUE(seconds.has_value()) << key;
    EXPECT_GE(*seconds, low) << key;
    EXPECT_LE(*seconds, high) << key;
  }
}

// A figure drawn past its canvas is cut by a straight edge: nothing drawn on a fighter canvas (its
// frames and pictures at 160 x 160, the seniors' poses at three times that) may touch the canvas edge.
TEST_F(AssetManifest, NoFighterPictureTouchesItsCanvasEdge) {
  constexpr Uint8 kFaint = 8;  // antialiasing this faint does not show as an edge
  std::vector<std::string> touching;
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "assets" / "actors")) {
    if (entry.path().extension() != ".png") continue;
    SDL_Surface* loaded = IMG_Load(entry.path().c_str());
    ASSERT_NE(loaded, nullptr) << entry.path() << ": " << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr) << entry.path() << ": " << SDL_GetError();
    const bool fighter_canvas = s->w == s->h && (s->w == 160 || s->w == 480);
    if (fighter_canvas) {
      ++checked;
      auto alpha = [s](int x, int y) { return static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3]; };
      bool edge = false;
      for (int i = 0; i < s->w && !edge; ++i)
        edge = alpha(i, 0) > kFaint || alpha(i, s->h - 1) > kFaint || alpha(0, i) > kFaint || alpha(s->w - 1, i) > kFaint;
      if (edge) touching.push_back(fs::relative(entry.path(), kRoot).string());
    }
    SDL_FreeSurface(s);
  }
  EXPECT_GT(checked, 0) << "no fighter pictures found under " << (kRoot / "assets" / "actors");
  std::sort(touching.begin(), touching.end());
  std::string list;
  for (const auto& t : touching) list += "\n  " + t;
  EXPECT_TRUE(touching.empty()) << touching.size() << " pictures touch their canvas edge:" << list;
}
