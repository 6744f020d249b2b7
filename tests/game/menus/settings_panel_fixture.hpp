#pragma once
// A settings panel on its own in a headless tree with the game's global
// services and a scratch per-user folder; the menu music is asked for, as
// the settings screen does when it opens.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/headless.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/settings_file.hpp"
#include "engine/render/view.hpp"
#include "support/scratch_dir.hpp"
#include "engine/ui/ui.hpp"
#include "game/startup/global_services.hpp"
#include "game/audio/menu_audio.hpp"
#include "support/menu_music_wait.hpp"

namespace game::testing {

class SettingsPanelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::set_user_data_dir_override(user_dir.path());
    engine::SettingsFile::set_flush_to_disk(false);  // a scratch folder: no wait for the disk
    engine::set_view_size({1280, 720});
    create_global_services(tree);
    auto host = std::make_unique<engine::Control>("Host");
    host->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    tree.change_scene_to_node(std::move(host));
    driver.frame();
    host_ = dynamic_cast<engine::Control*>(tree.get_current_scene());
    wait_for_menu_music(driver, *audio());
    audio()->play_menu_bgm();
  }
  void TearDown() override {
    engine::SettingsFile::set_flush_to_disk(true);
    engine::set_user_data_dir_override({});
  }

  template <typename Panel>
  Panel* add_panel() {
    auto* panel = host_->make_child<Panel>();
    panel->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    driver.frame();
    return panel;
  }
  static MenuAudioController* audio() { return MenuAudioController::instance(); }
  engine::Control* host() const { return host_; }

  ScratchDir user_dir;
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};

 private:
  engine::Control* host_ = nullptr;
};

}  // namespace game::testing
