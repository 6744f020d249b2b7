/*
 * Checks how damage, heals and plain texts turn into floating labels, and how a hit flash fades.
 * One test hands requests straight to the fighter's VfxController; the other sends damage through
 * the combat system and reads what the fighter's abilities put on its body. Time moves by driver
 * frames of 1/60 s.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "engine/audio/audio_player.hpp"
#include "engine/core/log.hpp"
#include "engine/render/draw_tree.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/render_target.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "game/settings/audio_settings.hpp"
#include "support/battle_fixture.hpp"
#include "support/damage_hook_ability.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

TEST(Popups, TextsSizesAndRise) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {300, 300}, 0);
  auto* vfx = a->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  struct Case {
    VfxRequestPtr req;
    const char* text;
  } cases[] = {{VfxRequest::damage_popup(nullptr, 12.3, Vec2(300, 300)), "-13"},
               {VfxRequest::damage_popup(nullptr, 12, Vec2(300, 300)), "-12"},
               {VfxRequest::heal_popup(nullptr, 0.5, Vec2(300, 300)), "+1"}};
  for (const auto& c : cases) EXPECT_EQ(vfx->submit_request(c.req)->get_text(), c.text);
  EXPECT_EQ(VfxController::text_popup_box("接住！", 30, 4), Vec2(180, 56));
  EXPECT_EQ(VfxController::text_popup_box("0123456789", 30, 4).x, 270);
  auto* label = vfx->submit_request(VfxRequest::text_popup(nullptr, "接住！", Vec2(300, 300), engine::Color::white()));
  EXPECT_EQ(label->get_position(), Vec2(300, 300)) << "no spread: exactly at the position";
  engine::Weak<engine::Label2D> weak(label);
  // 24 frames are 0.4 s, half of the 48 frame rise, so the label should be 30 px up, at y 270. The
  // 30 frames after that make 54 and pass its end; the weak handle then tells that it is gone
  // without touching the raw pointer.
  f.driver.frame(24);
  ASSERT_TRUE(weak);
  engine::collect_draw_items(f.tree.root(), engine::Transform2D());  // a popup shows its course when drawn
  EXPECT_NEAR(label->get_position().y, 300 - 60 * (24.0 / 48.0), 1.5) << "rises linearly";
  f.driver.frame(30);
  EXPECT_FALSE(weak) << "gone after its lifetime";
  auto* quick = vfx->submit_request(VfxRequest::text_popup(nullptr, "x", Vec2(0, 0), engine::Color::white(), 30, 0.0));
  engine::Weak<engine::Label2D> quick_weak(quick);
  f.driver.frame(5);
  EXPECT_FALSE(quick_weak) << "duration 0 lives 0.05 s";
}

TEST(GenericAbilities, PopupsShowTheRequestedAmountAndFlashesLastTheirParameter) {
  BattleFixture f;
  auto def = make_definition("a", {"scripts/abilities/damage_popup_ability", "scripts/abilities/hit_flash_ability"});
  def->ability_parameters.set("HitFlashAbility", ValueMap{{"flash_duration", 0.4}});
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b"), {500, 300}, 1);
  auto* anim = a->controller<AnimationController>();
  BattleFixture::health(a)->current_hp = 10;
  // No frame runs between this and the checks below, so label and full flash must be there as soon
  // as the damage is submitted.
  f.combat->submit_damage(DamageRequest::create(b, a, 37, Vec2()));
  std::vector<std::string> texts;
  for (engine::Node* c : a->vfx_root->get_children())
    if (auto* l = dynamic_cast<engine::Label2D*>(c)) texts.push_back(l->get_text());
  EXPECT_EQ(texts, std::vector<std::string>{"-37"}) << "the amount asked for, not the 10 that were left";
  EXPECT_DOUBLE_EQ(anim->get_flash_intensity(), 1.0);
  // 18 frames are 0.3 s, which leaves 1 - 0.3 / 0.4 = 0.25; seven more make 0.417 s, past the end.
  f.driver.frame(18);
  EXPECT_NEAR(anim->get_flash_intensity(), 0.25, 0.03) << "0.3 s into a 0.4 s flash";
  f.driver.frame(7);
  EXPECT_DOUBLE_EQ(anim->get_flash_intensity(), 0.0);
}
