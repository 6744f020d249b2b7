#include <gtest/gtest.h>

#include "engine/core/scene_tree.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "support/battle_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

// Without any tree the popups still come up, only unanimated, instead of crashing.
TEST(Vfx, PopupsOutsideAnyTreeComeUpStill) {
  ASSERT_EQ(engine::SceneTree::current(), nullptr);
  auto body = make_actor_body_scene();
  body->initialize(make_definition("a"), -1, 0, nullptr, nullptr, nullptr, nullptr);
  auto* vfx = body->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  for (const VfxRequestPtr& r : {VfxRequest::damage_popup(nullptr, 12, Vec2(10, 10)),
                                 VfxRequest::heal_popup(nullptr, 12, Vec2(10, 10)),
                                 VfxRequest::text_popup(nullptr, "接住！", Vec2(10, 10), engine::Color::white())})
    EXPECT_NE(vfx->submit_request(r), nullptr);
}
