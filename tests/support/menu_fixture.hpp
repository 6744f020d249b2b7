#pragma once
// A menu screen in a headless tree with the game's global services and a
// scratch per-user folder, driven by simulated pointer input. The fighter
// list is the game's own, or `use_fighters(n)` makes a scratch data root of
// n small fighters (named F01, F02, ... in path order, the default one
// first) for page arithmetic. The scenes the screens lead to are the real
// ones where they are linked in, else bare stand-ins.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/input_event.hpp"
#include "engine/core/log.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/settings_file.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/view.hpp"
#include "support/scratch_dir.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/startup/global_services.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/core/scene_cache.hpp"

namespace game::testing {

class MenuFixture : public ::testing::Test {
 protected:
  static constexpr const char* START_SCREEN = "scenes/ui/start_screen";
  static constexpr const char* BATTLE_STAGE = "scenes/battle/battle_stage";

  void SetUp() override {
    engine::set_user_data_dir_override(user_dir.path());
    engine::SettingsFile::set_flush_to_disk(false);  // a scratch folder: no wait for the disk
    engine::set_view_size({1280, 720});
    engine::rng().pin_seed(11);
    game_root_ = engine::data_root();
    if (!engine::scene_registry().has(START_SCREEN)) {
      engine::scene_registry().add(START_SCREEN,
                                   [] { return std::make_unique<engine::Node>(engine::StringName("StartScreen")); });
    }
  }
  void TearDown() override {
    engine::set_mobile_platform_override(std::nullopt);
    engine::rng().pin_seed(std::nullopt);
    engine::SettingsFile::set_flush_to_disk(true);
    engine::set_user_data_dir_override({});
    if (scratch_root_) {
      ActorCatalog::clear_cache();
      engine::set_data_root({});
    }
  }

  // A scratch data root holding `count` fighters without images: brolo
  // (the default) and fighter_02 ... fighter_NN, named F01 ... FNN.
  void use_fighters(int count) {
    scratch_root_ = std::make_unique<ScratchDir>();
    for (int i = 1; i <= count; ++i) {
      std::string file = i == 1 ? "brolo" : engine::strfmt("fighter_%02d", i);
      scratch_root_->write("data/actors/" + file + ".json",
                           engine::strfmt(R"({"id": "%s", "display_name": "F%02d"})", file.c_str(), i));
    }
    engine::set_data_root(scratch_root_->path());
    ActorCatalog::clear_cache();
    for (const char* sound : {"menu_bgm", "button_click", "character_select", "wheel_roll", "wheel_confirm"})
      copy_game_file(engine::strfmt("assets/ui/sfx/%s.mp3", sound));
  }
  // Another fighter file in the scratch root (after use_fighters), and a copy
  // of one of the game's own files there (an image for it to show).
  void write_fighter(const std::string& file, const std::string& json) {
    scratch_root_->write("data/actors/" + file + ".json", json);
    ActorCatalog::clear_cache();
  }
  void copy_game_file(const std::string& rel) {
    std::filesystem::path to = scratch_root_->path() / rel;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(game_root_ / rel, to, std::filesystem::copy_options::overwrite_existing);
  }
  static std::string fighter_path(int number) {
    return number == 1 ? std::string(ActorCatalog::DEFAULT_ACTOR_PATH) : engine::strfmt("data/actors/fighter_%02d", number);
  }

  // Creates the services and opens `scene` through the scene cache, then runs one frame.
  template <typename Screen>
  Screen* open(const char* scene) {
    if (!services_made_) {
      create_global_services(tree);
      // The music decodes on a worker thread; waiting for it here lets the
      // first frame hand it to its player, as screens' tests expect.
      engine::AudioStream::load(MenuAudioController::MENU_BGM_PATH);
      services_made_ = true;
    }
    SceneCache::change_to(&tree, scene);
    driver.frame();
    auto* screen = dynamic_cast<Screen*>(tree.get_current_scene());
    EXPECT_NE(screen, nullptr) << scene;
    return screen;
  }
  BattleSetup* setup() const { return BattleSetup::instance(); }
  std::string current_scene_name() const {
    engine::Node* s = tree.get_current_scene();
    return s ? s->get_name().str() : std::string();
  }

  // --- pointer input at a control's centre ---
  static engine::Vec2 centre_of(const engine::Control* c) {
    engine::Rect2 r = c->get_global_rect();
    return r.position + r.size * 0.5f;
  }
  void click(const engine::Control* c, engine::MouseButton b = engine::MouseButton::Left) {
    ASSERT_NE(c, nullptr);
    driver.click(centre_of(c), b);
  }
  void double_click(const engine::Control* c) {
    ASSERT_NE(c, nullptr);
    engine::Vec2 at = centre_of(c);
    driver.click(at);
    tree.push_input(engine::InputEvent::mouse_button(at, engine::MouseButton::Left, true, true));
    driver.frame();
    tree.push_input(engine::InputEvent::mouse_button(at, engine::MouseButton::Left, false));
    driver.frame();
  }
  // One wheel step at a point, then one frame.
  void wheel(engine::Vec2 at, bool down) {
    tree.push_input(engine::InputEvent::mouse_motion(at, {}));
    tree.push_input(engine::InputEvent::mouse_button(at, down ? engine::MouseButton::WheelDown : engine::MouseButton::WheelUp, true));
    driver.frame();
  }
  void wait(double seconds) { driver.run_real_seconds(seconds); }
  // A left-button drag from a control's centre to a point: the press, four
  // moves and the release, each followed by one frame.
  void drag(const engine::Control* from, engine::Vec2 to) {
    ASSERT_NE(from, nullptr);
    engine::Vec2 at = centre_of(from);
    tree.push_input(engine::InputEvent::mouse_motion(at, {}));
    driver.press(at);
    driver.frame();
    for (int i = 1; i <= 4; ++i) {
      tree.push_input(engine::InputEvent::mouse_motion(at.lerp(to, static_cast<float>(i) / 4.0f), {}));
      driver.frame();
    }
    driver.release(to);
    driver.frame();
  }
  void drag(const engine::Control* from, const engine::Control* to) {
    ASSERT_NE(to, nullptr);
    drag(from, centre_of(to));
  }

  // `choose` picks the fighter at `actor_path` on the setup screen shown; its
  // images must then decode on other threads while the screen still shows,
  // so that making the fighter decodes none of them.
  void expect_decoded_while_the_screen_shows(const std::string& actor_path, const std::function<void()>& choose) {
    ConstActorDefinitionPtr def = ActorCatalog::load_actor_definition(actor_path);
    ASSERT_TRUE(def) << actor_path;
    const std::vector<std::string> paths = ActorBody::image_paths_of(*def);
    ASSERT_FALSE(paths.empty()) << actor_path;
    engine::clear_texture_cache();
    const std::uint64_t before = engine::decoded_image_count();
    choose();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine::decoded_image_count() - before < paths.size() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(engine::decoded_image_count() - before, paths.size()) << "choosing the fighter started no decodes";
    // The screen's own images decode too, so the count can reach the fighter's
    // before its last decodes have begun: wait for those (joining them, never
    // decoding a file twice) before checking that nothing is left to decode.
    FighterPreparation({def}).wait();
    const std::uint64_t decoded = engine::decoded_image_count();
    std::vector<std::shared_ptr<engine::Texture>> held;
    for (const std::string& p : paths) held.push_back(engine::load_texture(p));
    EXPECT_EQ(engine::decoded_image_count(), decoded) << "every image of the fighter was decoded already";
    engine::clear_texture_cache();
  }

  ScratchDir user_dir;
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};

 private:
  std::unique_ptr<ScratchDir> scratch_root_;
  std::filesystem::path game_root_;
  bool services_made_ = false;
};

}  // namespace game::testing
