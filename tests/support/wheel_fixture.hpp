/*
 * Opens the wheel stage from two rosters while constructing, so a test begins with the stage in
 * the tree and steps it by frames to the phase it wants. The data folder and the random seed are
 * process-wide overrides, taken back by the destructor.
 */
#pragma once
// A wheel battle of real fighters on the real stage, headless: for the kit tests
// of what a survivor keeps or drops from one round to the next.
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/stages/wheel_battle_stage.hpp"
#include "game/startup/global_services.hpp"
#include "support/scratch_dir.hpp"

namespace game::testing {

class WheelFixture {
 public:
  // Two rosters of data paths, in fighting order.
  WheelFixture(const std::vector<std::string>& side0, const std::vector<std::string>& side1) {
    // Folder and seed are settled before the services exist, so nothing they do at startup can use
    // the earlier ones.
    engine::set_user_data_dir_override(user_dir.path());
    engine::rng().pin_seed(7);
    create_global_services(tree);
    engine::ValueList teams;
    for (const auto* roster : {&side0, &side1}) {
      engine::ValueList paths;
      for (const auto& p : *roster) paths.emplace_back(p);
      teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
    }
    // The setup has to be filled before the scene change, which brings in the stage that uses it.
    BattleSetup::instance()->configure_wheel_battle(teams);
    tree.change_scene_to_path(WheelBattleStage::SCENE);
    tree.flush_deferred();
    stage = dynamic_cast<WheelBattleStage*>(tree.get_current_scene());
  }
  ~WheelFixture() {
    engine::rng().pin_seed(std::nullopt);
    engine::set_user_data_dir_override({});
  }
  WheelFixture(const WheelFixture&) = delete;
  WheelFixture& operator=(const WheelFixture&) = delete;

  bool run_until_phase(WheelBattleStage::Phase phase, int max_frames) {
    return driver.run_until([&] { return stage->get_phase() == phase; }, max_frames);
  }
  ActorBody* active(int side) const { return stage->active_actor(side); }
  static void kill(ActorBody* a) {
    auto* h = a->controller<HealthController>();
    // One point more than the health left, 81 for 80, so the death comes through the ordinary
    // damage path.
    h->apply_damage(h->current_hp + 1.0, nullptr);
  }
  int projectile_count() const {
    // A missing root gives -1, which keeps it apart from a root without children, which gives 0.
    engine::Node2D* root = stage->services().projectile_root;
    return root ? root->get_child_count() : -1;
  }

  ScratchDir user_dir;
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  WheelBattleStage* stage = nullptr;
};

}  // namespace game::testing
