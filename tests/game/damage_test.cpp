/*
 * Follows damage from a request to its effects: health, ability hooks, death, popups, flashes,
 * hitboxes and sound, plus the routing of touches. Apart from one test that works outside any
 * tree, the tests build a BattleFixture, spawn fighters on numbered teams, submit requests and
 * step the driver to see timed results. A test ability, attached by its registered path, records
 * what fighters are told, partly in its own fields and partly in a log reached through a global
 * pointer that a test sets just around the calls it watches.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle_fixture.hpp"
#include "engine/core/log.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/render/label2d.hpp"
#include "game/controllers/vfx_controller.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {
// One list for all fighters, so the order of calls between them can be compared as well as their
// content.
struct HookLog {
  std::vector<std::string> lines;
};
// Null switches the logging off. It points at a local of the running test, which sets it back to
// null before that local goes out of scope.
HookLog* g_hooks = nullptr;

// Records the hooks a fighter receives and lets a test change two outcomes: restore_to, when above
// 0, puts hit points back in the middle of a hit, and retire sets how many seconds the dead body
// waits.
class DamageHookAbility : public BaseAbility {
 public:
  DamageHookAbility() : BaseAbility("DamageHookAbility") {}
  double restore_to = 0.0;
  double retire = 0.0;
  int collisions = 0;
  Vec2 last_point;
  void on_damage_applied(double amount, ActorBody* source, const Tags&) override {
    // The amount is cut to a whole number, so 12.9 would be logged as 12, and the source part is
    // left out when there is none.
    if (g_hooks) g_hooks->lines.push_back(get_body()->actor_id.str() + " applied " + std::to_string(int(amount)) +
                                          (source ? " by " + source->actor_id.str() : ""));
    // Writes the field directly instead of calling set_current_hp. This runs before death is
    // decided, which is how a hook can avert it.
    if (restore_to > 0.0) get_body()->controller<HealthController>()->current_hp = restore_to;
  }
  void on_damage_dealt(double amount, ActorBody* target, const Tags&) override {
    if (g_hooks) g_hooks->lines.push_back(get_body()->actor_id.str() + " dealt " + std::to_string(int(amount)) + " to " +
                                          target->actor_id.str());
  }
  void on_actor_died() override {
    if (g_hooks) g_hooks->lines.push_back(get_body()->actor_id.str() + " died-hook");
  }
  double get_death_retire_delay() const override { return retire; }
  void on_body_collided(ActorBody*, Vec2 point) override {
    collisions++;
    last_point = point;
  }
};
// make_definition attaches the ability by this path, while hooks_of finds it by the name given to
// the constructor; the two strings are separate.
ARENA_REGISTER_COMPONENT("tests/damage_hook_ability", DamageHookAbility);

DamageHookAbility* hooks_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<DamageHookAbility>("DamageHookAbility");
}
}  // namespace

TEST(DamageGate, DropsOutsideTheRules) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b", {"tests/damage_hook_ability"}), {500, 300}, 1);
  ActorBody* mate = f.spawn(make_definition("m", {"tests/damage_hook_ability"}), {700, 300}, 0);
  int announced = 0;
  f.combat->damage_dealt.connect([&](ActorBody*, ActorBody*, double) { announced++; });
  // The rows run in order on the same three fighters, so hp_after includes the earlier hits: b
  // goes 100, 90, 85. a and mate share team 0 and cannot hurt each other, yet b may hurt itself.
  struct Case {
    BattlePhase phase;
    ActorBody* src;
    ActorBody* dst;
    double amount;
    bool announce;
    double hp_after;
  } cases[] = {
      {BattlePhase::ACTIVE, a, b, 10, true, 90},    {BattlePhase::READY, a, b, 10, false, 90},
      {BattlePhase::RESOLVED, a, b, 10, false, 90}, {BattlePhase::ACTIVE, a, mate, 10, false, 100},
      {BattlePhase::ACTIVE, b, b, 5, true, 85},     {BattlePhase::ACTIVE, a, b, 0, true, 85},
      {BattlePhase::ACTIVE, a, b, -4, true, 85},
  };
  for (const auto& c : cases) {
    f.battle->set_phase(c.phase);
    int before = announced;
    f.combat->submit_damage(DamageRequest::create(c.src, c.dst, c.amount, Vec2()));
    EXPECT_EQ(announced - before, c.announce ? 1 : 0);
    EXPECT_DOUBLE_EQ(BattleFixture::health(c.dst)->current_hp, c.hp_after);
  }
  f.battle->set_phase(BattlePhase::RESOLVED);
  BattleFixture::health(b)->apply_damage(5, a);
  EXPECT_DOUBLE_EQ(BattleFixture::health(b)->current_hp, 80) << "direct damage skips the gate";
}

TEST(DamageRoad, HooksGetTheRequestedAmountAndDeathRunsOnce) {
  HookLog log;
  g_hooks = &log;
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b", {"tests/damage_hook_ability"}), {500, 300}, 1);
  int died = 0, registry_died = 0;
  // The 50 is submitted while b's death is still being announced. It must add no log line and no
  // second death signal.
  BattleFixture::health(b)->died.connect([&](ActorBody*) {
    died++;
    // More damage inside the death's events changes nothing.
    f.combat->submit_damage(DamageRequest::create(a, b, 50, Vec2()));
  });
  f.registry->actor_died.connect([&](ActorBody*) { registry_died++; });
  f.combat->submit_damage(DamageRequest::create(a, b, 500, Vec2()));
  g_hooks = nullptr;
  // 500 is logged although b had only 100 to lose. The target's hook comes first, then the
  // source's, then the death hook.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"b applied 500 by a", "a dealt 500 to b", "b died-hook"}));
  EXPECT_EQ(BattleFixture::health(b)->current_hp, 0.0);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(registry_died, 1);
  EXPECT_FALSE(b->is_alive());
  EXPECT_EQ(f.registry->get_actors().size(), 2u) << "dead but present";
  EXPECT_EQ(f.registry->get_alive_actors(), std::vector<ActorBody*>{a});
  // Self-damage reaches both hooks of the same fighter; a restoring hook averts death.
  log.lines.clear();
  g_hooks = &log;
  // The coming 150 is more than a's 100, so only the restored 40 keeps it alive.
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

TEST(DamageRoad, DeadBodiesStopCollidingWaitFadeAndGo) {
  // 31 frames are about half a second and a retire delay of 1.0 adds 60 more. Were the wait and
  // the fade slowed by the 0.2 game speed, they would take five times as long, far outside the
  // tolerance of 2.
  struct Case {
    double retire;
    int frames_until_gone;  // real-time frames of 1/60 s (at a 0.2 time scale too)
  } cases[] = {{0.0, 31}, {1.0, 91}};
  for (const auto& c : cases) {
    BattleFixture f;
    f.tree.time_scale().set_game_speed(0.2);
    ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
    hooks_of(a)->retire = c.retire;
    engine::Weak<ActorBody> weak(a);
    BattleFixture::health(a)->set_current_hp(0);
    f.driver.frame();
    EXPECT_EQ(a->get_collision_layer(), 0u);
    EXPECT_EQ(a->get_collision_mask(), 0u);
    // Counts the frame already run above; the limit of 400 ends the loop if the body is never
    // freed.
    int frames = 1;
    while (weak && frames < 400) {
      f.driver.frame();
      frames++;
    }
    EXPECT_NEAR(frames, c.frames_until_gone, 2) << c.retire;
    EXPECT_TRUE(f.registry->get_actors().empty()) << "the registry forgets a freed fighter";
  }
}

TEST(CollisionRouter, EachRegisteredFighterHearsATouchTwiceWithTheMidpoint) {
  BattleFixture f({0, 0}, {800, 400});
  auto def = make_definition("c", {"tests/damage_hook_ability"});
  ActorBody* a = f.spawn(def, {300, 200}, 0);
  ActorBody* b = f.spawn(def, {400, 200}, 1);
  f.battle->set_phase(BattlePhase::ACTIVE);
  BattleFixture::movement(a)->submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(300, 0), 2.0));
  BattleFixture::movement(b)->submit_request(MovementRequest::set_velocity_for_duration(nullptr, Vec2(-300, 0), 2.0));
  for (int i = 0; i < 40 && hooks_of(a)->collisions == 0; ++i) f.driver.frame();
  f.driver.frame();
  EXPECT_EQ(hooks_of(a)->collisions, 2);
  EXPECT_EQ(hooks_of(b)->collisions, 2);
  EXPECT_EQ(hooks_of(a)->last_point, hooks_of(b)->last_point);
  // Registering twice keeps one subscription; an unregistered fighter's death is not passed on.
  f.registry->register_actor(a);
  // spawn had already registered a with the registry and the router, so these are second
  // registrations; the list must still hold two fighters, and a's death must be passed on once.
  f.router->register_actor(a);
  EXPECT_EQ(f.registry->get_actors().size(), 2u);
  int died = 0;
  f.registry->actor_died.connect([&](ActorBody*) { died++; });
  f.registry->unregister_actor(b);
  BattleFixture::health(b)->set_current_hp(0);
  BattleFixture::health(a)->set_current_hp(0);
  EXPECT_EQ(died, 1);
}

TEST(Popups, TextsSizesAndRise) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {300, 300}, 0);
  auto* vfx = a->controller<VfxController>();
  ASSERT_NE(vfx, nullptr);
  // Amounts are rounded up to whole numbers: 12.3 shows as 13 and 0.5 as 1, so a small heal does
  // not read as 0.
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
  // The label is freed at the end of its life, so label may be used only while weak still holds.
  engine::Weak<engine::Label2D> weak(label);
  f.driver.frame(24);
  ASSERT_TRUE(weak);
  // 24 of 48 frames are half the life, so half of the 60 units are done: y is about 270, as up is
  // towards smaller y.
  EXPECT_NEAR(label->get_position().y, 300 - 60 * (24.0 / 48.0), 1.5) << "rises linearly";
  f.driver.frame(30);
  EXPECT_FALSE(weak) << "gone after its lifetime";
  auto* quick = vfx->submit_request(VfxRequest::text_popup(nullptr, "x", Vec2(0, 0), engine::Color::white(), 30, 0.0));
  engine::Weak<engine::Label2D> quick_weak(quick);
  f.driver.frame(5);
  EXPECT_FALSE(quick_weak) << "duration 0 lives 0.05 s";
}

TEST(Hitboxes, HitEachEnemyOnceAndTestFiveTimes) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {400, 300}, 0);
  ActorBody* enemy = f.spawn(make_definition("e"), {450, 300}, 1);
  ActorBody* mate = f.spawn(make_definition("m"), {350, 300}, 0);
  auto* hb = a->controller<HitboxController>();
  // Enemy and mate both stand 50 from the centre, inside the radius of 100, so team alone decides
  // which of them is hurt.
  hb->submit_request(HitboxRequest::damage_circle(nullptr, 100, Vec2(), 10));
  int steps = 0;
  while (hb->active_count() > 0 && steps < 20) {
    f.driver.frame();
    steps++;
  }
  EXPECT_EQ(steps, 5);
  // Five tests found the enemy, yet it lost 10 once; a hit per test would leave 50.
  EXPECT_EQ(BattleFixture::health(enemy)->current_hp, 90);
  EXPECT_EQ(BattleFixture::health(mate)->current_hp, 100);
  EXPECT_EQ(BattleFixture::health(a)->current_hp, 100);
  f.battle->set_phase(BattlePhase::READY);
  hb->submit_request(HitboxRequest::damage_circle(nullptr, 100, Vec2(), 10));
  // 10 frames outlast the 5 tests of such a hitbox, and whatever it finds in READY costs no hit
  // points.
  f.driver.frame(10);
  EXPECT_EQ(BattleFixture::health(enemy)->current_hp, 90) << "expired before the battle was active";
}

#include <cstdlib>
#include <filesystem>

#include "engine/render/draw_tree.hpp"
#include "engine/render/render_target.hpp"
#include "game/settings/audio_settings.hpp"

TEST(AudioController, CooldownSlotsVolumesAndMuting) {
  BattleFixture f;
  auto def = make_definition("brolo");
  def->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/elbow";
  def->audio_library[StringName("drink")] = "assets/actors/brolo/sfx/drink";
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  auto* audio = a->controller<AudioController>();
  AudioSettings settings;  // no file in a fresh user folder: no overrides
  // The rows build on each other without a frame in between, so a slot started by one row still
  // runs in the next. The first elbow starts "hit" and blocks the second, while "other" is a
  // separate slot. A setting of 0 mutes even with +20 dB; 0.01 is 20 * log10(0.01) = -40 dB and
  // still plays, while an offset of -75 dB does not.
  struct Case {
    const char* key;
    StringName cooldown_key;
    double cooldown;
    double offset_db;
    double setting;  // linear, 1 = default
    bool plays;
  } cases[] = {
      {"elbow", "hit", 0.5, 0, 1.0, true},   {"elbow", "hit", 0.5, 0, 1.0, false},  // slot running
      {"drink", "other", 0.5, 0, 1.0, true}, {"drink", "", 0.0, 0, 1.0, true},
      {"drink", "", 0.0, 20, 0.0, false},    {"drink", "", 0.0, 0, 0.01, true},     // 1 % is -40 dB
      {"drink", "", 0.0, -75, 1.0, false},   {"missing", "miss", 1.0, 0, 1.0, false},
  };
  for (const auto& c : cases) {
    settings.set_effect_volume("brolo", c.key, c.setting, false);
    auto* player = audio->submit_request(AudioRequest::from_key(nullptr, c.key, 0, c.cooldown_key, c.cooldown, c.offset_db));
    EXPECT_EQ(player != nullptr, c.plays) << c.key << " " << c.cooldown_key.str() << " " << c.offset_db;
  }
  EXPECT_FALSE(audio->is_cooling_down("miss")) << "a refused request starts no slot";
  // 31 frames are about 0.517 s, just past the 0.5 s of the slot.
  f.driver.frame(31);
  EXPECT_FALSE(audio->is_cooling_down("hit"));
}

TEST(DamageRoad, RendersTwoFightersWithPopupsAndAHitFlash) {
  BattleFixture f({140, 60}, {1000, 600});
  auto load = [](const char* id) {
    auto d = load_actor_definition_file(std::string("data/actors/") + id);
    // A copy, so that the replaced controller and ability lists do not change the loaded
    // definition.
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
  // Draws the tree as it is now, without stepping it, so two calls differ only by what the test
  // changes in between.
  auto render = [&] {
    engine::draw_frame(f.tree, *target);
    target->end_frame();
    return target->read_pixels();
  };
  std::shared_ptr<engine::Texture> frame = render();
  ASSERT_TRUE(frame);
  if (const char* dir = std::getenv("ARENA_TEST_PNG_DIR")) target->save_png(std::string(dir) + "/hit_frame.png");
  EXPECT_GT(b->get_animated_sprite()->get_flash_intensity(), 0.5);
  b->set_sprite_material(0.0, 0.0);  // the same frame without the flash, to compare
  std::shared_ptr<engine::Texture> unflashed = render();
  // Pixels of a box around a point that pass a test.
  auto count = [](Vec2 centre, float half, auto&& test) {
    int n = 0;
    for (int y = static_cast<int>(centre.y - half); y < static_cast<int>(centre.y + half); ++y)
      for (int x = static_cast<int>(centre.x - half); x < static_cast<int>(centre.x + half); ++x)
        if (x >= 0 && y >= 0 && x < 1280 && y < 720 && test(x, y)) ++n;
    return n;
  };
  auto near = [](engine::Color c, engine::Color want, float tolerance) {
    return std::abs(c.r - want.r) < tolerance && std::abs(c.g - want.g) < tolerance &&
           std::abs(c.b - want.b) < tolerance;
  };
  const engine::Color background = frame->get_pixel(5, 5);
  auto drawn = [&](int x, int y) { return !near(unflashed->get_pixel(x, y), background, 0.05f); };
  // The three channels together must gain more than 0.6 of the possible 3, so slight differences
  // do not count as a flash.
  auto brightened = [&](int x, int y) {
    engine::Color c = frame->get_pixel(x, y), o = unflashed->get_pixel(x, y);
    return c.r + c.g + c.b > o.r + o.g + o.b + 0.6f;
  };
  auto yellow = [&](int x, int y) { return near(frame->get_pixel(x, y), engine::Color(1.0f, 0.85f, 0.0f), 0.12f); };
  auto popup_cyan = [&](int x, int y) { return near(frame->get_pixel(x, y), cyan, 0.12f); };
  const Vec2 pa = a->get_global_position(), pb = b->get_global_position();
  EXPECT_GT(count(pa, 30, drawn), 800) << "the first fighter";
  EXPECT_GT(count(pb, 30, drawn), 800) << "the second fighter";
  EXPECT_GT(count(pb, 30, brightened), 300) << "the struck fighter flashes white";
  // 0 can be demanded because both images show the same moment and only b's flash was changed.
  EXPECT_EQ(count(pa, 30, brightened), 0) << "the other one does not";
  EXPECT_GT(count(pb + Vec2(15, 25), 50, yellow), 150) << "the damage popup by the struck one";
  EXPECT_GT(count(pa + Vec2(-10, -65), 50, popup_cyan), 150) << "the text popup";
}

// Without any tree the popups still come up, only unanimated, instead of crashing.
TEST(Vfx, PopupsOutsideAnyTreeComeUpStill) {
  // The test means nothing if a tree of an earlier test is still current, so that is ruled out
  // first.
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

TEST(Hitboxes, LimitedResultsAndLateArrivalsHitOnce) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a"), {400, 300}, 0);
  ActorBody* near = f.spawn(make_definition("n"), {450, 300}, 1);
  ActorBody* far = f.spawn(make_definition("f"), {350, 300}, 2);
  auto* hb = a->controller<HitboxController>();
  auto one = HitboxRequest::damage_circle(nullptr, 100, Vec2(), 10);
  // Both enemies are 50 away and either may be the one found. 90 + 100 = 190; with no limit the
  // sum would be 180, and a second hit would lower it as well.
  one->max_results = 1;
  hb->submit_request(one);
  f.driver.frame(6);
  EXPECT_DOUBLE_EQ(BattleFixture::health(near)->current_hp + BattleFixture::health(far)->current_hp, 190)
      << "one body per test: one of the two is hit, once";
  // A fighter that walks into a live hitbox is hit at the first test that finds it, and only then.
  ActorBody* walker = f.spawn(make_definition("w"), {400, 500}, 3);
  // The circle is centred 100 below its owner, at (400, 400). The walker at (400, 500) is outside
  // the radius of 60 and at (400, 420) is 20 from the centre. 0.5 s is 30 frames, so the hitbox is
  // still live through the 5 + 20 frames stepped here, and the walker must still lose only 10.
  hb->submit_request(HitboxRequest::damage_circle(nullptr, 60, Vec2(0, 100), 10, 0.5));
  f.driver.frame(5);
  EXPECT_DOUBLE_EQ(BattleFixture::health(walker)->current_hp, 100);
  walker->move_now({400, 420});
  f.driver.frame(20);
  EXPECT_DOUBLE_EQ(BattleFixture::health(walker)->current_hp, 90);
}

TEST(DamageRoad, NotANumberLeavesTheHitPointsAlone) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("a", {"tests/damage_hook_ability"}), {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b"), {500, 300}, 1);
  HealthController* h = BattleFixture::health(a);
  // 60 lies between dead and full, so a wrong result in either direction would show.
  h->current_hp = 60;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  engine::LogCapture log;
  f.combat->submit_damage(DamageRequest::create(b, a, nan, Vec2()));
  h->apply_damage(nan, b);
  h->heal(nan);
  h->set_current_hp(nan);
  EXPECT_DOUBLE_EQ(h->current_hp, 60);
  EXPECT_TRUE(log.contains("not a number"));
  // Infinite amounts are still amounts: a kill and a full heal.
  h->heal(std::numeric_limits<double>::infinity());
  // The heal is capped at the maximum of 100 and the damage below stops at 0, so current_hp stays
  // finite.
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
  // Connected after the death, so the change that killed b is not counted.
  BattleFixture::health(b)->hp_changed.connect([&](double, double) { changed++; });
  g_hooks = &log;
  BattleFixture::health(b)->apply_damage(30, a);
  g_hooks = nullptr;
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(log.lines.empty());
  // A touch reported with a dead partner is not routed, from either side.
  a->body_entered.emit(b);
  // Both signals are emitted by hand, as the fighters stand 200 apart and do not meet.
  b->body_entered.emit(a);
  EXPECT_EQ(hooks_of(a)->collisions, 0);
  EXPECT_EQ(hooks_of(b)->collisions, 0);
}

TEST(GenericAbilities, PopupsShowTheRequestedAmountAndFlashesLastTheirParameter) {
  BattleFixture f;
  auto def = make_definition("a", {"scripts/abilities/damage_popup_ability", "scripts/abilities/hit_flash_ability"});
  // The parameters are filed under the ability's name, not under its script path.
  def->ability_parameters.set("HitFlashAbility", ValueMap{{"flash_duration", 0.4}});
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  ActorBody* b = f.spawn(make_definition("b"), {500, 300}, 1);
  auto* anim = a->controller<AnimationController>();
  BattleFixture::health(a)->current_hp = 10;
  f.combat->submit_damage(DamageRequest::create(b, a, 37, Vec2()));
  // Popups are labels among the children of vfx_root; other nodes there are skipped.
  std::vector<std::string> texts;
  for (engine::Node* c : a->vfx_root->get_children())
    if (auto* l = dynamic_cast<engine::Label2D*>(c)) texts.push_back(l->get_text());
  EXPECT_EQ(texts, std::vector<std::string>{"-37"}) << "the amount asked for, not the 10 that were left";
  EXPECT_DOUBLE_EQ(anim->get_flash_intensity(), 1.0);
  f.driver.frame(18);
  // 18 frames are 0.3 s and the flash fades linearly: 1 - 0.3 / 0.4 = 0.25.
  EXPECT_NEAR(anim->get_flash_intensity(), 0.25, 0.03) << "0.3 s into a 0.4 s flash";
  f.driver.frame(7);
  EXPECT_DOUBLE_EQ(anim->get_flash_intensity(), 0.0);
}

TEST(AudioController, AFreedFightersSoundStops) {
  BattleFixture f;
  auto def = make_definition("brolo");
  def->audio_library[StringName("elbow")] = "assets/actors/brolo/sfx/elbow";
  ActorBody* a = f.spawn(def, {300, 300}, 0);
  engine::AudioPlayer* player =
      a->controller<AudioController>()->submit_request(AudioRequest::from_key(nullptr, "elbow"));
  ASSERT_NE(player, nullptr);
  // Makes sure the sound was running, so that its end below comes from the fighter being freed.
  ASSERT_TRUE(player->is_playing());
  engine::Weak<engine::AudioPlayer> weak(player);
  a->queue_free();
  f.driver.frame();
  EXPECT_FALSE(weak) << "the player went with its fighter";
}
