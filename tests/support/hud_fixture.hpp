#pragma once
// A headless tree for the heads-up display: the debug settings bridge under
// the root (optionally with a debug manager whose target speed the test
// sets), a scene with a heads-up layer, and a clock in real seconds.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/control.hpp"
#include "support/fake_debug_manager.hpp"
#include "game/core/debug_settings.hpp"

namespace game::testing {

class HudTest : public ::testing::Test {
 protected:
  // With a target speed, a debug build's manager answers it.
  void make_tree(std::optional<double> target_speed = std::nullopt) {
    if (target_speed) {
      engine::set_debug_build_override(true);
      engine::module_registry().add(DebugSettings::DEBUG_MANAGER_PATH,
                                    [] { return std::make_unique<FakeManager>(); });
      FakeManager::target_speed = target_speed;
    }
    engine::set_view_size({1280, 720});
    tree = std::make_unique<engine::SceneTree>();
    driver = std::make_unique<engine::HeadlessDriver>(*tree);
    debug = tree->root()->make_child<DebugSettings>();
    auto scene = std::make_unique<engine::Node>("Stage");
    stage = scene.get();
    hud = stage->make_child<engine::CanvasLayer>("HudLayer");
    tree->change_scene_to_node(std::move(scene));
    tree->flush_deferred();
  }
  void SetUp() override { make_tree(); }
  void TearDown() override {
    driver.reset();
    tree.reset();
    engine::module_registry().remove(DebugSettings::DEBUG_MANAGER_PATH);
    engine::set_debug_build_override(std::nullopt);
    FakeManager::target_speed.reset();
  }

  double now() const { return tree->get_real_time(); }
  // Runs whole frames until `seconds` of real time have passed since the start.
  void run_until(double seconds) {
    while (now() + 1e-9 < seconds) driver->frame();
  }
  double time_scale() const { return tree->get_time_scale(); }

  std::unique_ptr<engine::SceneTree> tree;
  std::unique_ptr<engine::HeadlessDriver> driver;
  DebugSettings* debug = nullptr;
  engine::Node* stage = nullptr;
  engine::CanvasLayer* hud = nullptr;
};

}  // namespace game::testing
