/*
 * Drives damage, healing and death through a battle fixture and checks what the rest of the game
 * sees of them: hook log lines, signals, registry lists, collision layers and rendered pixels.
 * Damage mostly goes in through the fixture's combat object, while some tests call the health
 * controller directly to reach the same rules without it. Hook calls are recorded only while the
 * global g_hooks points at a test's local log, so tests set it just before the action of interest
 * and clear it right after.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "game/core/game_speed.hpp"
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

TEST(DamageRoad, HooksGetTheRequestedAmountAndDeathRunsOnce) {
  HookLog log;
  g_hooks = &log;
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b", {"tests/damage_hook_ability"}), {500, 300}, 1);
  int died = 0, registry_died = 0;
  BattleFixture::health(b)->died.connect([&](ActorBody*) {
    // Submitted from within the death signal, this nested request must leave no trace: the log
    // below holds exactly three lines and both counters stop at 1.
    died++;
    // More damage inside the death's events changes nothing.
    f.combat->submit_damage(DamageRequest::create(a, b, 50, Vec2()));
  });
  f.registry->actor_died.connect([&](ActorBody*) { registry_died++; });
  f.combat->submit_damage(DamageRequest::create(a, b, 500, Vec2()));
  // The log is a local of this test, so the global pointer is cleared before anything later can
  // write through it.
  g_hooks = nullptr;
  EXPECT_EQ(log.lines, (std::vector<std::string>{"b applied 500 by a", "a dealt 500 to b", "b died-hook"}));
  EXPECT_EQ(BattleFixture::health(b)->current_hp, 0.0);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(registry_died, 1);
  EXPECT_FALSE(b->is_alive());
  // Death and removal are separate steps: right after the kill b is still in the full list, and
  // only the alive list has dropped it.
  EXPECT_EQ(f.registry->get_actors().size(), 2u) << "dead but present";
  EXPECT_EQ(f.registry->get_alive_actors(), std::vector<ActorBody*>{a});
  // Self-damage reaches both hooks of the same fighter; a restoring hook averts death.
  log.lines.clear();
  g_hooks = &log;
  // The hit of 150 would kill, but the hook puts a back at 40 hit points, so the log has no
  // died-hook line and a counts as alive.
  hooks_of(a)->restore_to = 40;
  f.combat->submit_damage(DamageRequest::create(a, a, 150, Vec2()));
  g_hooks = nullptr;
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a applied 150 by a", "a dealt 150 to a"}));
  EXPECT_TRUE(a->is_alive());
  EXPECT_EQ(BattleFixture::health(a)->current_hp, 40);
  // Dead fighters take no more: heal and set do nothing.
  BattleFixture::health(b)->heal(10);
  BattleFixture::health(b)->set_current_hp(10);
  EXPECT_EQ(BattleFixture::health(b)->current_hp, 0.0);
}

// The two cases differ by 60 frames, which is the extra second of retire time at 60 frames per
// second; the 31 frames they share are about half a second. If the wait followed the 0.2 game
// speed, that one second alone would take 300 frames.
TEST(DamageRoad, DeadBodiesStopCollidingWaitFadeAndGo) {
  struct Case {
    double retire;
    int frames_until_gone;  // real-time frames of 1/60 s (at a 0.2 time scale too)
  } cases[] = {{0.0, 31}, {1.0, 91}};
  for (const auto& c : cases) {
    BattleFixture f;
    GameTimeScale(f.tree).set_game_speed(0.2);
    ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
    hooks_of(a)->retire = c.retire;
    // The fighter is freed during the loop, so the raw pointer must not be used after it; the weak
    // handle turns false at that moment and ends the loop.
    engine::Weak<ActorBody> weak(a);
    BattleFixture::health(a)->set_current_hp(0);
    f.driver.frame();
    EXPECT_EQ(a->get_collision_layer(), 0u);
    EXPECT_EQ(a->get_collision_mask(), 0u);
    // Starts at 1 because the frame that showed the collision bits cleared has already run.
    int frames = 1;
    while (weak && frames < 400) {
      f.driver.frame();
      frames++;
    }
    EXPECT_NEAR(frames, c.frames_until_gone, 2) << c.retire;
    EXPECT_TRUE(f.registry->get_actors().empty()) << "the registry forgets a freed fighter";
  }
}

TEST(DamageRoad, RendersTwoFightersWithPopupsAndAHitFlash) {
  BattleFixture f({140, 60}, {1000, 600});
  auto load = [](const char* id) {
    auto d = load_actor_definition_file(std::string("data/actors/") + id);
    // The scripts are replaced on a copy, so the loaded definition stays as it was and the
    // fighters carry just the two abilities whose drawing is measured.
    auto copy = std::make_shared<ActorDefinition>(*d);
    copy->controller_scripts = all_controllers();
    copy->ability_scripts = {"scripts/abilities/damage_popup_ability", "scripts/abilities/hit_flash_ability"};
    return copy;
  };
  ActorBody* a = f.spawn(load("brolo"), {500, 360}, 0);
  ActorBody* b = f.spawn(load("gorvak"), {760, 360}, 1);
  f.driver.frame();
  f.combat->submit_damage(DamageRequest::create(a, b, 37.4, Vec2()));
  const engine::Color cyan(0.4f, 0.9f, 1.0f);
  a->controller<VfxController>()->submit_request(
      VfxRequest::text_popup(nullptr, "接住！", a->get_global_position() + Vec2(-90, -90), cyan));
  f.driver.frame(4);
  auto target = engine::RenderTarget::offscreen(1280, 720);
  auto render = [&] {
    engine::draw_frame(f.tree, *target);
    target->end_frame();
    return target->read_pixels();
  };
  std::shared_ptr<engine::Texture> frame = render();
  ASSERT_TRUE(frame);
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) target->save_png(std::string(dir) + "/hit_frame.png");
  EXPECT_GT(b->get_animated_sprite()->get_flash_intensity(), 0.5);
  // No game frame runs between the two renders, so popups and poses stay put and the flash is the
  // only intended difference.
  b->set_sprite_material(0.0, 0.0);  // the same frame without the flash, to compare
  std::shared_ptr<engine::Texture> unflashed = render();
  // Pixels of a box around a point that pass a test.
  auto count = [](Vec2 centre, float half, auto&& test) {
    int n = 0;
    // The box is half-open and clipped to the 1280 by 720 target, so the test never reads outside
    // the image. A half size of 30 gives at most 3600 pixels, one of 50 at most 10000. Fighter
    // positions serve directly as pixel coordinates here.
    for (int y = static_cast<int>(centre.y - half); y < static_cast<int>(centre.y + half); ++y)
      for (int x = static_cast<int>(centre.x - half); x < static_cast<int>(centre.x + half); ++x)
        if (x >= 0 && y >= 0 && x < 1280 && y < 720 && test(x, y)) ++n;
    return n;
  };
  auto near = [](engine::Color c, engine::Color want, float tolerance) {
    return std::abs(c.r - want.r) < tolerance && std::abs(c.g - want.g) < tolerance &&
           std::abs(c.b - want.b) < tolerance;
  };
  // The corner pixel stands for the background, so nothing may be drawn at (5, 5).
  const engine::Color background = frame->get_pixel(5, 5);
  auto drawn = [&](int x, int y) { return !near(unflashed->get_pixel(x, y), background, 0.05f); };
  auto brightened = [&](int x, int y) {
    engine::Color c = frame->get_pixel(x, y), o = unflashed->get_pixel(x, y);
    // Compares summed channels: a grey of 0.5 each sums to 1.5 and must exceed 2.1 to count. A
    // pixel already at 2.4 or more can never count, since the sum ends at 3.
    return c.r + c.g + c.b > o.r + o.g + o.b + 0.6f;
  };
  auto yellow = [&](int x, int y) { return near(frame->get_pixel(x, y), engine::Color(1.0f, 0.85f, 0.0f), 0.12f); };
  auto popup_cyan = [&](int x, int y) { return near(frame->get_pixel(x, y), cyan, 0.12f); };
  const Vec2 pa = a->get_global_position(), pb = b->get_global_position();
  EXPECT_GT(count(pa, 30, drawn), 800) << "the first fighter";
  EXPECT_GT(count(pb, 30, drawn), 800) << "the second fighter";
  EXPECT_GT(count(pb, 30, brightened), 300) << "the struck fighter flashes white";
  // Zero also shows that the two renders agree around the fighter that was not struck.
  EXPECT_EQ(count(pa, 30, brightened), 0) << "the other one does not";
  EXPECT_GT(count(pb + Vec2(15, 25), 50, yellow), 150) << "the damage popup by the struck one";
  EXPECT_GT(count(pa + Vec2(-10, -65), 50, popup_cyan), 150) << "the text popup";
}

TEST(DamageRoad, NotANumberLeavesTheHitPointsAlone) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b"), {500, 300}, 1);
  HealthController* h = BattleFixture::health(a);
  // A value between empty and full lets a wrong change show in either direction.
  h->current_hp = 60;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Must exist before the calls below, since their message is what it has to catch.
  engine::LogCapture log;
  f.combat->submit_damage(DamageRequest::create(b, a, nan, Vec2()));
  h->apply_damage(nan, b);
  h->heal(nan);
  h->set_current_hp(nan);
  EXPECT_DOUBLE_EQ(h->current_hp, 60);
  EXPECT_TRUE(log.contains("not a number"));
  // Infinite amounts are still amounts: a kill and a full heal.
  h->heal(std::numeric_limits<double>::infinity());
  // The infinite heal stops at the maximum of 100 rather than being stored.
  EXPECT_DOUBLE_EQ(h->current_hp, 100);
  h->apply_damage(std::numeric_limits<double>::infinity(), b);
  EXPECT_DOUBLE_EQ(h->current_hp, 0);
  EXPECT_FALSE(a->is_alive());
}

TEST(DamageRoad, DeadFightersHearNothingAndDeadContactsAreNotRouted) {
  HookLog log;
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b", {"tests/damage_hook_ability"}), {500, 300}, 1);
  BattleFixture::health(b)->set_current_hp(0);
  int changed = 0;
  // Connected after b has died, so the change to zero is not counted and any count comes from the
  // later hit.
  BattleFixture::health(b)->hp_changed.connect([&](double, double) { changed++; });
  g_hooks = &log;
  BattleFixture::health(b)->apply_damage(30, a);
  g_hooks = nullptr;
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(log.lines.empty());
  // A touch reported with a dead partner is not routed, from either side.
  a->body_entered.emit(b);
  b->body_entered.emit(a);
  // The living partner is not told of the contact either.
  EXPECT_EQ(hooks_of(a)->collisions, 0);
  EXPECT_EQ(hooks_of(b)->collisions, 0);
}

TEST(DamageRoad, LifeAsAskedFollowsDeathsRevivalsAndTheControllerList) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b"), {500, 300}, 1);
  struct Expect {
    bool a_alive, a_died, b_alive, b_died;
  };
  // Both questions are checked for both fighters at each step, so an answer kept from before a
  // change, or a change leaking to the other fighter, shows up.
  auto check = [&](const char* when, Expect e) {
    // Asked twice: the second answer comes from what the first kept.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(a->is_alive(), e.a_alive) << when;
      EXPECT_EQ(a->has_died(), e.a_died) << when;
      EXPECT_EQ(b->is_alive(), e.b_alive) << when;
      EXPECT_EQ(b->has_died(), e.b_died) << when;
    }
  };
  check("both fresh", {true, false, true, false});
  f.combat->submit_damage(DamageRequest::create(a, b, 500, Vec2()));
  check("b killed", {true, false, false, true});
  // Running setup again with the controller's own context brings the dead fighter back, and the
  // kept answers must follow.
  BattleFixture::health(b)->setup(BattleFixture::health(b)->context);
  check("b set up again", {true, false, true, false});
  // Without a health controller a fighter is neither alive nor dead.
  std::unique_ptr<engine::Node> taken = a->controller_root->remove_child(BattleFixture::health(a));
  check("a's health taken out", {false, false, true, false});
  // The controller was held by the local pointer meanwhile; handing it back restores the same
  // object, with its life unchanged.
  a->controller_root->add_child(std::move(taken));
  check("a's health put back", {true, false, true, false});
  BattleFixture::health(a)->set_current_hp(0);
  check("a set to zero", {false, true, true, false});
}
