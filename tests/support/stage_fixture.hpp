#pragma once
// The real battle stage in a headless tree, with fresh global services and a
// scratch per-user folder: a test writes the battle setup (and, if it likes,
// the map settings), opens the stage and drives it frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "support/scratch_dir.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/core/debug_settings.hpp"
#include "game/startup/global_services.hpp"
#include "game/settings/actor_settings.hpp"
#include "game/settings/map_settings.hpp"

namespace game::testing {

// The generic fighter: nine controllers, wandering and hit feedback, no attack.
inline constexpr const char* GENERIC_FIGHTER = "data/actors/sparring_partner";

class StageFixture {
 public:
  StageFixture() {
    engine::set_user_data_dir_override(user_dir.path());
    engine::rng().pin_seed(7);  // the stage reseeds from the clock otherwise
    create_global_services(tree);
    debug = DebugSettings::instance();
    maps = MapSettings::instance();
    actor_settings = ActorSettings::instance();
    setup = BattleSetup::instance();
    setup->set_player_actor_path(0, GENERIC_FIGHTER);
    setup->set_player_actor_path(1, GENERIC_FIGHTER);
  }
  ~StageFixture() {
    engine::rng().pin_seed(std::nullopt);
    engine::set_user_data_dir_override({});
  }

  // Teams of generic fighters, `sizes[t]` members in team t.
  void configure_teams(const std::vector<int>& sizes) {
    engine::ValueList teams;
    for (int size : sizes) {
      engine::ValueList paths;
      for (int i = 0; i < size; ++i) paths.emplace_back(GENERIC_FIGHTER);
      teams.emplace_back(engine::ValueMap{{"actor_paths", std::move(paths)}});
    }
    setup->configure_multiplayer(teams);
  }

  // Changes to the stage at once (its start sequence runs as it enters the tree).
  BattleStage* open() {
    EXPECT_EQ(tree.change_scene_to_path(BattleStage::SCENE), engine::SceneChangeResult::Ok);
    tree.flush_deferred();
    stage = dynamic_cast<BattleStage*>(tree.get_current_scene());
    return stage;
  }
  // Opens the stage and runs its first frame, after which the battle is active.
  BattleStage* open_and_start() {
    open();
    driver.frame();
    return stage;
  }

  std::vector<ActorBody*> fighters() const { return stage->get_registry()->get_actors(); }
  BattleController* battle() const { return stage->get_battle(); }
  static HealthController* health(ActorBody* a) { return a->controller<HealthController>(); }
  // Fighters keep still while the battle stays active (damage still counts).
  void freeze_fighters() { battle()->set_actor_motion_paused(true); }

  ScratchDir user_dir;
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  DebugSettings* debug = nullptr;
  MapSettings* maps = nullptr;
  ActorSettings* actor_settings = nullptr;
  BattleSetup* setup = nullptr;
  BattleStage* stage = nullptr;
};

}  // namespace game::testing
