#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label2d.hpp"
#include "engine/render/line2d.hpp"
#include "engine/render/sprite2d.hpp"
#include "game/kits/total_station/civil_senior_puppet.hpp"
#include "game/kits/total_station/total_station_ability.hpp"
#include "game/kits/total_station/total_station_effects.hpp"
#include "game/kits/total_station/total_station_keys.hpp"
#include "support/kit_test_support.hpp"
#include "support/wheel_fixture.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {

constexpr double STEP = 1.0 / 60.0;
namespace keys = total_station_keys;

// The station as its data file has it, standing still, with only its own ability and the hit log.
ActorDefinitionPtr station_definition(int max_seniors = 2, double senior_speed = 135.0, double senior_hp = 400.0) {
  auto d = fighter_definition(TotalStationAbility::ACTOR_ID, {"scripts/abilities/total_station_ability", HIT_LOG});
  d->ability_parameters[TotalStationAbility::NODE_NAME] =
      engine::ValueMap{{"max_seniors", static_cast<std::int64_t>(max_seniors)},
                       {"senior_move_speed", senior_speed},
                       {"senior_max_hp", senior_hp}};
  return d;
}

TotalStationAbility* ability_of(ActorBody* a) {
  return a->get_ability_controller()->get_ability_as<TotalStationAbility>(TotalStationAbility::NODE_NAME);
}

CivilSeniorPuppet* senior(ActorBody* station, std::size_t i) {
  auto owned = ability_of(station)->get_owned_actors();
  return i < owned.size() ? dynamic_cast<CivilSeniorPuppet*>(owned[i]) : nullptr;
}

int count_labels(engine::Node* under, const std::string& text) {
  int n = 0;
  for (engine::Node* child : under->get_children()) {
    if (auto* l = dynamic_cast<engine::Label2D*>(child); l && l->get_text() == text && !l->is_queued_for_deletion()) ++n;
    n += count_labels(child, text);
  }
  return n;
}

// Players of the sound at `path` still playing anywhere under `root`.
int count_playing(engine::Node* root, const std::string& path) {
  int n = 0;
  for (engine::Node* child : root->get_children()) {
    if (auto* p = dynamic_cast<engine::AudioPlayer2D*>(child); p && p->is_playing() && p->get_stream() &&
                                                               p->get_stream()->get_path().find(path) != std::string::npos)
      ++n;
    n += count_playing(child, path);
  }
  return n;
}

// A station summoned its initial set in a started battle; `frames` more frames have run.
struct StationBattle {
  explicit StationBattle(int max_seniors = 2, double senior_speed = 135.0, Vec2 at = {640, 360}) {
    station = f.spawn(station_definition(max_seniors, senior_speed), at, 0, 0);
    f.start_battle();
    f.driver.frame();
  }
  BattleFixture f;
  ActorBody* station = nullptr;
};

}  // namespace

// Whole points go evenly with the remainder to random seniors, the fraction to one; the shares add up.
TEST(TotalStationSplit, SharesAddUpAndDifferByAtMostOneAndAHalf) {
  struct Case {
    double amount;
    int count;
    std::vector<double> sorted;  // expected shares, smallest first (empty: only the sum and spread are checked)
  };
  for (const Case& c : {Case{45.5, 2, {}}, Case{1.0, 2, {0.0, 1.0}}, Case{0.4, 2, {0.0, 0.4}},
                        Case{10.0, 3, {3.0, 3.0, 4.0}}, Case{10009.0, 2, {5004.0, 5005.0}}}) {
    SCOPED_TRACE(c.amount);
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      engine::rng().pin_seed(seed);
      std::vector<double> shares = TotalStationAbility::split_damage(c.amount, c.count);
      ASSERT_EQ(shares.size(), static_cast<std::size_t>(c.count));
      EXPECT_NEAR(std::accumulate(shares.begin(), shares.end(), 0.0), c.amount, 1e-9);
      auto [lo, hi] = std::minmax_element(shares.begin(), shares.end());
      EXPECT_LE(*hi - *lo, 1.5 + 1e-9);
      std::sort(shares.begin(), shares.end());
      for (std::size_t i = 0; i < c.sorted.size(); ++i) EXPECT_NEAR(shares[i], c.sorted[i], 1e-9);
    }
  }
  engine::rng().pin_seed(std::nullopt);
  EXPECT_TRUE(TotalStationAbility::split_damage(5.0, 0).empty());
  EXPECT_TRUE(TotalStationAbility::split_damage(0.0, 2).empty());
}

// The first seniors stand 150 px out at -0.32 pi and +0.32 pi; near a corner they stay 56 px inside.
TEST(TotalStationSummon, InitialSeniorsStandOutAtTheirAnglesInsideTheArena) {
  {
    StationBattle b;
    ASSERT_NE(senior(b.station, 1), nullptr);
    const Vec2 at = b.station->get_global_position();
    const double angles[2] = {-0.32 * engine::PI, 0.32 * engine::PI};
    for (std::size_t i = 0; i < 2; ++i) {
      Vec2 d = senior(b.station, i)->get_global_position() - at;
      EXPECT_NEAR(d.length(), 150.0, 0.5) << i;
      EXPECT_NEAR(std::atan2(d.y, d.x), angles[i], 0.01) << i;
      EXPECT_EQ(senior(b.station, i)->team_id, 0);
      EXPECT_EQ(senior(b.station, i)->player_index, 0);
      EXPECT_TRUE(b.f.registry->is_registered(senior(b.station, i)));
      EXPECT_TRUE(b.f.router->is_registered(senior(b.station, i)));
      EXPECT_NE(ability_of(b.station)->get_tether_group(senior(b.station, i)), nullptr);
    }
  }
  {
    StationBattle b(2, 135.0, {1000, 95});
    const engine::Rect2 area = engine::Rect2(265, 80, 750, 560).grow(-56.0f);
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_NE(senior(b.station, i), nullptr);
      Vec2 p = senior(b.station, i)->get_global_position();
      EXPECT_GE(p.x, area.position.x - 0.01f);
      EXPECT_LE(p.x, area.end().x + 0.01f);
      EXPECT_GE(p.y, area.position.y - 0.01f);
      EXPECT_LE(p.y, area.end().y + 0.01f);
    }
    EXPECT_GT(senior(b.station, 0)->get_global_position().distance_to(senior(b.station, 1)->get_global_position()),
              60.0f)
        << "other angles are tried until they stand apart";
  }
}

// One missing: "召唤x1：5.0s"; both: "召唤x2：8.0s"; the second dying 3 s after the first brings both back
// together 8 s after the first death. With max_seniors 0 there is no senior, label or tether.
TEST(TotalStationSummon, CountdownAndResummonTiming) {
  StationBattle b;
  TotalStationAbility* ability = ability_of(b.station);
  engine::Label2D* label = ability->get_countdown_label();
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->is_visible());
  WheelFixture::kill(senior(b.station, 0));
  b.f.driver.frame();
  EXPECT_TRUE(label->is_visible());
  EXPECT_EQ(label->get_text(), "召唤x1：5.0s");
  b.f.driver.run_real_seconds(3.0);
  EXPECT_EQ(label->get_text(), "召唤x1：2.0s");
  WheelFixture::kill(senior(b.station, 0));
  b.f.driver.frame();
  EXPECT_EQ(label->get_text(), "召唤x2：5.0s") << "the target rises to 8 s and the count goes on";
  const double second_death = b.f.tree.current_game_time();
  ASSERT_TRUE(b.f.driver.run_until([&] { return ability->get_owned_actors().size() == 2; }, 400));
  EXPECT_NEAR(b.f.tree.current_game_time() - second_death, 5.0 - STEP, 2 * STEP) << "8 s after the first death";
  EXPECT_NEAR(ability->get_respawn_timer(), 0.0, 1e-9);
  EXPECT_FALSE(label->is_visible());

  // Both missing from the start of a count: 8.0 s.
  for (std::size_t i = 0; i < 2; ++i) WheelFixture::kill(senior(b.station, 0));
  b.f.driver.frame();
  EXPECT_EQ(label->get_text(), "召唤x2：8.0s");
  const double before = b.f.tree.current_game_time();
  ASSERT_TRUE(b.f.driver.run_until([&] { return ability->get_owned_actors().size() == 2; }, 600));
  EXPECT_NEAR(b.f.tree.current_game_time() - before, 8.0 - STEP, 2 * STEP);

  StationBattle none(0);
  EXPECT_TRUE(ability_of(none.station)->get_owned_actors().empty());
  none.f.driver.run_real_seconds(1.0);
  EXPECT_FALSE(ability_of(none.station)->get_countdown_label()->is_visible());
  engine::Node2D* tethers = ability_of(none.station)->get_tether_root();
  EXPECT_TRUE(!tethers || tethers->get_child_count() == 0);
}

// While a senior lives a hit beyond the station's hit points changes nothing on it, shows "伤害转移" and
// lands on the seniors; with none alive the hit stands and the station shows "-%d" for it.
TEST(TotalStationTransfer, HitsGoToTheSeniorsWhileOneLives) {
  StationBattle b;
  ActorBody* enemy = b.f.spawn(dummy_definition("enemy", 1000), {400, 600}, 1);
  HealthController* health = BattleFixture::health(b.station);
  const double hp = health->current_hp;
  b.f.combat->submit_damage(DamageRequest::create(enemy, b.station, hp + 45.5, {}));
  EXPECT_DOUBLE_EQ(health->current_hp, hp);
  EXPECT_TRUE(health->is_alive());
  EXPECT_EQ(count_labels(b.station, keys::TEXT_TRANSFER), 1);
  CivilSeniorPuppet* s0 = senior(b.station, 0);
  CivilSeniorPuppet* s1 = senior(b.station, 1);
  b.f.driver.run_real_seconds(0.3);  // the orbs fly 0.22 s
  ASSERT_TRUE(s0->is_alive() && s1->is_alive());
  EXPECT_NEAR((400.0 - s0->current_hp) + (400.0 - s1->current_hp), hp + 45.5, 1e-9) << "the whole hit, shared";
  EXPECT_LE(std::abs(s0->current_hp - s1->current_hp), 1.5);
  EXPECT_EQ(hit_log(b.station)->hits.size(), 1u);

  // The stage's execution: hit points + 9999 and no attacker kills every senior when the orbs land.
  StationBattle e;
  HealthController* h = BattleFixture::health(e.station);
  h->apply_damage(h->current_hp + 9999.0, nullptr);
  EXPECT_TRUE(h->is_alive());
  EXPECT_DOUBLE_EQ(h->current_hp, h->max_hp);
  e.f.driver.run_real_seconds(0.3);
  EXPECT_TRUE(ability_of(e.station)->get_owned_actors().empty());
  EXPECT_TRUE(h->is_alive());

  // With no senior alive the hit stands, with the station's own number.
  const double before = h->current_hp;
  h->apply_damage(30.2, nullptr);
  EXPECT_DOUBLE_EQ(h->current_hp, before - 30.2);
  EXPECT_EQ(count_labels(e.station, "-31"), 1);
}

// A senior swings after at least 1 s of charge with its target within 175 px: 24 + 58/3 ("伤害：44") and
// 450 + 650/3 knockback after 1 s; 100 and 1400 with "这一击将会很疯狂！" from 3 s on.
TEST(TotalStationSenior, ChargeTable) {
  struct Case {
    double charge, damage, knockback;
  };
  for (const Case& c : {Case{0.0, 24.0, 450.0}, Case{1.0, 24.0 + 58.0 / 3.0, 450.0 + 650.0 / 3.0},
                        Case{2.0, 24.0 + 116.0 / 3.0, 450.0 + 1300.0 / 3.0}, Case{2.999, 24.0 + 58.0 * 2.999 / 3.0, 450.0 + 650.0 * 2.999 / 3.0},
                        Case{3.0, 100.0, 1400.0}, Case{9.0, 100.0, 1400.0}}) {
    EXPECT_NEAR(TotalStationAbility::charge_damage(c.charge, 82.0), c.damage, 1e-9) << c.charge;
    EXPECT_NEAR(TotalStationAbility::charge_knockback(c.charge), c.knockback, 1e-9) << c.charge;
  }
}

TEST(TotalStationSenior, SwingsOnlyAfterACharge) {
  struct Case {
    float distance;        // of the enemy from the senior once it has risen
    double bring_in_after;  // seconds of charge before the enemy is moved to 120 px (0: placed there)
    double damage;          // < 0: never hit
    const char* label;
    double knockback;
  };
  for (const Case& c : {Case{120.0f, 0.0, 24.0 + 58.0 / 3.0, "伤害：44", 450.0 + 650.0 / 3.0},
                        Case{180.0f, 0.0, -1.0, "", 0.0},
                        Case{400.0f, 3.1, 100.0, keys::TEXT_FULL_CHARGE, 1400.0}}) {
    SCOPED_TRACE(c.distance);
    StationBattle b(1, 0.0);
    CivilSeniorPuppet* s = senior(b.station, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->is_emerging());
    EXPECT_EQ(s->get_collision_layer(), 0u) << "untouchable while it rises";
    EXPECT_TRUE(s->get_body_collision()->is_disabled());
    EXPECT_LT(s->get_image()->get_reveal(), 0.3) << "only its head shows as it starts to rise";
    const Vec2 at = s->get_global_position();
    ActorBody* enemy = b.f.spawn(dummy_definition("enemy", 100000), at + Vec2(c.distance, 0.0f), 1);
    ASSERT_TRUE(b.f.driver.run_until([&] { return !s->is_emerging(); }, 70));
    EXPECT_EQ(s->get_collision_layer(), ActorBody::COLLISION_LAYER);
    EXPECT_FALSE(s->get_body_collision()->is_disabled());
    EXPECT_DOUBLE_EQ(s->get_image()->get_reveal(), 1.0);
    if (c.bring_in_after > 0.0) {
      b.f.driver.run_real_seconds(c.bring_in_after);
      EXPECT_TRUE(hit_log(enemy)->hits.empty());
      enemy->move_now(s->get_global_position() + Vec2(120.0f, 0.0f));
    }
    const bool hit = b.f.driver.run_until([&] { return !hit_log(enemy)->hits.empty(); }, 200);
    if (c.damage < 0.0) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit_log(enemy)->hits[0].amount, c.damage, 0.6);
    EXPECT_EQ(hit_log(enemy)->hits[0].source, "total_station") << "the blow counts as the station's";
    EXPECT_EQ(s->get_charge_label()->get_text(), c.label);
    b.f.driver.frame();
    EXPECT_NEAR(enemy->get_linear_velocity().length(), c.knockback, 0.05 * c.knockback);
    // The next charge starts from the base damage again, whatever the label showed at the blow.
    ASSERT_TRUE(b.f.driver.run_until([&] { return s->get_charge_label()->get_text() == "伤害：24"; }, 120));
  }
}

// The blow sounds whether the target lives through it or not; only a survivor is knocked back.
TEST(TotalStationSenior, EveryBlowOnALivingTargetSounds) {
  struct Case {
    double enemy_hp;
    bool survives;
  };
  for (const Case& c : {Case{100000.0, true}, Case{30.0, false}}) {
    SCOPED_TRACE(c.enemy_hp);
    StationBattle b(1, 0.0);
    CivilSeniorPuppet* s = senior(b.station, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(b.f.driver.run_until([&] { return !s->is_emerging(); }, 70));
    engine::Weak<ActorBody> enemy(
        b.f.spawn(dummy_definition("enemy", c.enemy_hp), s->get_global_position() + Vec2(120.0f, 0.0f), 1));
    int hits_heard = 0;
    ASSERT_TRUE(b.f.driver.run_until(
        [&] {
          hits_heard = count_playing(b.f.scene, keys::SHOVEL_HIT_SFX);
          return hits_heard > 0 || !enemy.get() || !enemy->is_alive();
        },
        200));
    b.f.driver.frame();
    hits_heard = std::max(hits_heard, count_playing(b.f.scene, keys::SHOVEL_HIT_SFX));
    EXPECT_EQ(hits_heard, 1);
    EXPECT_EQ(enemy.get() && enemy->is_alive(), c.survives);
    if (c.survives) {
      EXPECT_GT(enemy->get_linear_velocity().length(), 100.0f) << "knocked back";
    }
  }
}

// The station's death takes its seniors away on their next step, with no death of their own.
TEST(TotalStationSenior, SeniorsLeaveSilentlyWhenTheStationDies) {
  StationBattle b;
  b.f.spawn(dummy_definition("enemy", 1000), {300, 600}, 1);
  int deaths = 0;
  b.f.registry->actor_died.connect([&](ActorBody*) { ++deaths; });
  engine::Weak<ActorBody> s0(senior(b.station, 0)), s1(senior(b.station, 1));
  BattleFixture::health(b.station)->set_current_hp(0.0);
  b.f.driver.frame(2);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(s0.get());
  EXPECT_FALSE(s1.get());
}

// A senior takes the station's data-set hit points; the first hit shows a popup for it.
TEST(TotalStationSenior, TunedHitPointsAndItsOwnPopup) {
  BattleFixture f;
  auto def = station_definition(1, 135.0, 600.0);
  ActorBody* station = f.spawn(def, {640, 360}, 0, 0);
  f.start_battle();
  f.driver.frame();
  CivilSeniorPuppet* s = senior(station, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(BattleFixture::health(s)->max_hp, 600.0);
  EXPECT_DOUBLE_EQ(BattleFixture::health(s)->current_hp, 600.0);
  s->apply_damage(nullptr, 12.5);
  EXPECT_DOUBLE_EQ(s->current_hp, 587.5);
  EXPECT_EQ(count_labels(s, "-13"), 1);
}

// In a wheel battle the seniors come when the countdown ends; a winning station keeps its living
// seniors and their hit points into the next round.
TEST(TotalStationWheel, SeniorsComeAfterTheCountdownAndStayWithTheWinner) {
  WheelFixture w({"data/actors/total_station"}, {"data/actors/brolo", "data/actors/brolo"});
  ActorBody* station = w.active(0);
  ASSERT_NE(station, nullptr);
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::COUNTDOWN);
  w.driver.frame(30);
  EXPECT_TRUE(ability_of(station)->get_owned_actors().empty()) << "nothing during the countdown";
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  w.driver.frame(2);
  std::vector<ActorBody*> seniors = ability_of(station)->get_owned_actors();
  ASSERT_EQ(seniors.size(), 2u);
  seniors[0]->controller<HealthController>()->apply_damage(50.0, nullptr);
  const double kept_hp = seniors[0]->controller<HealthController>()->current_hp;
  WheelFixture::kill(w.active(1));
  ASSERT_EQ(w.stage->get_phase(), WheelBattleStage::Phase::INTERMISSION);
  ASSERT_TRUE(w.run_until_phase(WheelBattleStage::Phase::FIGHTING, 600));
  EXPECT_EQ(w.active(0), station);
  std::vector<ActorBody*> now = ability_of(station)->get_owned_actors();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], seniors[0]);
  EXPECT_NEAR(now[0]->controller<HealthController>()->current_hp, kept_hp, 1e-9);
}

// A fallen senior's tether goes; the others keep theirs, in summon order, each line running from the
// station to its own senior.
TEST(TotalStationTether, AFallenSeniorsTetherGoesAndTheRestStillReachTheirSeniors) {
  const Vec2 station_end(0.0f, -32.0f), senior_end(0.0f, -18.0f);
  for (std::size_t fallen = 0; fallen < 3; ++fallen) {
    StationBattle b(3);
    TotalStationAbility* kit = ability_of(b.station);
    std::vector<CivilSeniorPuppet*> seniors = {senior(b.station, 0), senior(b.station, 1), senior(b.station, 2)};
    for (CivilSeniorPuppet* s : seniors) ASSERT_NE(s, nullptr);
    BattleFixture::health(seniors[fallen])->apply_damage(1e6, nullptr);
    b.f.driver.frame();  // the seniors still rise out of the ground, standing where they were summoned

    std::vector<ActorBody*> rest;
    for (std::size_t i = 0; i < seniors.size(); ++i)
      if (i != fallen) rest.push_back(seniors[i]);
    EXPECT_EQ(kit->get_owned_actors(), rest) << "fallen " << fallen;
    EXPECT_EQ(kit->get_tether_group(seniors[fallen]), nullptr);
    engine::Node2D* root = kit->get_tether_root();
    ASSERT_NE(root, nullptr);
    for (ActorBody* s : rest) {
      engine::Node2D* group = kit->get_tether_group(s);
      ASSERT_NE(group, nullptr);
      auto* outer = dynamic_cast<engine::Line2D*>(group->get_child_by_name(engine::StringName(keys::TETHER_OUTER)));
      ASSERT_NE(outer, nullptr);
      ASSERT_EQ(outer->get_point_count(), 2);
      EXPECT_EQ(outer->get_point_position(0), root->to_local(b.station->get_global_position() + station_end));
      EXPECT_EQ(outer->get_point_position(1), root->to_local(s->get_global_position() + senior_end))
          << "fallen " << fallen;
    }
  }
}

// Each dirt chip of a burst flies out, turns and fades along one eased track and is freed in the
// frame it lands: frame by frame, bit for bit, as a chip moved by a float tween of its own with a
// free callback after it, while the chips that landed earlier are gone and the others fly on.
TEST(TotalStationEffects, ADirtChipFliesTurnsAndFadesAsATweenedChipWouldAndGoesWhenItLands) {
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  auto* emerged = tree.root()->make_child<engine::Node2D>("Emerged");
  auto* reference = tree.root()->make_child<engine::Node2D>("Reference");
  emerged->set_position({300, 200});
  reference->set_position({300, 200});
  for (int count : {1, 4}) {
    for (std::uint64_t seed : {1u, 7u, 42u}) {
      for (double force : {0.75, 1.15}) {
        SCOPED_TRACE(::testing::Message() << count << " chips, seed " << seed << ", force " << force);
        engine::rng().seed(seed);
        total_station_fx::spawn_dirt_chips(emerged, count, force);
        // The same draws, in the order the chips make them, for chips on tweens of their own.
        engine::rng().seed(seed);
        auto u = [](double a, double b) { return engine::rng().randf_range(a, b); };
        std::vector<engine::Color> colours;
        std::vector<Vec2> starts;
        for (int i = 0; i < count; ++i) {
          const Vec2 size(static_cast<float>(u(5.0, 13.0)), static_cast<float>(u(4.0, 9.0)));
          const engine::Color colour(static_cast<float>(u(0.34, 0.55)), static_cast<float>(u(0.21, 0.34)),
                                     static_cast<float>(u(0.10, 0.18)), static_cast<float>(u(0.82, 0.98)));
          auto* chip = reference->add(std::make_unique<total_station_fx::FilledBox>("DirtChip", size, colour));
          const Vec2 start(static_cast<float>(u(-22.0, 22.0)), static_cast<float>(u(-4.0, 4.0)));
          chip->set_position(start);
          Vec2 direction(static_cast<float>(u(-1.0, 1.0)), static_cast<float>(u(-1.0, -0.18)));
          direction = direction.normalized();
          const double reach = u(18.0, 58.0) * force;
          const double seconds = u(0.28, 0.48);
          const double turn = u(-2.4, 2.4);
          const Vec2 end = start + direction * static_cast<float>(reach);
          engine::Tween* t = chip->create_tween();
          t->tween_float(
               [chip, start, end, turn](double k) {
                 chip->set_position(k >= 1.0 ? end : engine::lerp_value(start, end, k));
                 chip->set_rotation(k >= 1.0 ? turn : engine::lerp_value(0.0, turn, k));
                 chip->set_opacity(k >= 1.0 ? 0.0 : engine::lerp_value(1.0, 0.0, k));
               },
               0.0, 1.0, seconds)
              ->set_ease(engine::Ease::QuadOut);
          t->tween_callback([chip] { chip->queue_free(); });
          colours.push_back(colour);
          starts.push_back(start);
        }

        ASSERT_EQ(emerged->get_child_count(), count);
        for (int i = 0; i < count; ++i) {
          auto* flying = dynamic_cast<total_station_fx::FilledBox*>(emerged->get_child(i));
          ASSERT_NE(flying, nullptr);
          EXPECT_EQ(flying->get_color().r, colours[static_cast<std::size_t>(i)].r);
          EXPECT_EQ(flying->get_position(), starts[static_cast<std::size_t>(i)]);
        }
        int frames = 0;
        while (reference->get_child_count() > 0 && frames < 60) {
          driver.frame();
          ++frames;
          ASSERT_EQ(emerged->get_child_count(), reference->get_child_count()) << "frame " << frames;
          for (int i = 0; i < reference->get_child_count(); ++i) {
            auto* flying = dynamic_cast<engine::Node2D*>(emerged->get_child(i));
            auto* chip = dynamic_cast<engine::Node2D*>(reference->get_child(i));
            ASSERT_NE(flying, nullptr);
            EXPECT_EQ(flying->get_position(), chip->get_position()) << "chip " << i << ", frame " << frames;
            EXPECT_EQ(flying->get_rotation(), chip->get_rotation()) << "chip " << i << ", frame " << frames;
            EXPECT_EQ(flying->get_opacity(), chip->get_opacity()) << "chip " << i << ", frame " << frames;
            const engine::Transform2D drawn = flying->get_global_transform(), tweened = chip->get_global_transform();
            EXPECT_EQ(std::memcmp(&drawn, &tweened, sizeof drawn), 0) << "chip " << i << ", frame " << frames;
          }
        }
        EXPECT_GE(frames, 17) << "a chip flies at least 0.28 s";
        EXPECT_EQ(emerged->get_child_count(), 0) << "gone in the frame it landed";
      }
    }
  }
}

// The charge label hangs at the same place under its senior whatever moved: the senior itself, the
// node it stands in (its own transform unchanged), or the label pushed aside by someone else.
TEST(TotalStationSenior, TheChargeLabelHangsUnderItsSeniorWhateverMoved) {
  StationBattle b(1, 0.0);
  CivilSeniorPuppet* s = senior(b.station, 0);
  ASSERT_NE(s, nullptr);
  b.f.spawn(dummy_definition("enemy", 100000), {1100, 650}, 1);
  ASSERT_TRUE(b.f.driver.run_until([&] { return !s->is_emerging(); }, 70));
  auto* container = dynamic_cast<engine::Node2D*>(s->get_parent());
  ASSERT_NE(container, nullptr);
  engine::Label2D* label = s->get_charge_label();
  struct Case {
    const char* what;
    std::function<void()> move;
  };
  for (const Case& c : {Case{"nothing", [] {}}, Case{"the senior", [&] { s->move_now(s->get_global_position() + Vec2(37.0f, -21.0f)); }},
                        Case{"its container", [&] { container->set_position(container->get_position() + Vec2(13.0f, 9.0f)); }},
                        Case{"the label", [&] { label->set_position(Vec2(5.0f, 5.0f)); }}}) {
    SCOPED_TRACE(c.what);
    c.move();
    b.f.driver.frame();
    // The step's physics settles the senior after the label was placed: near, not to the bit.
    const Vec2 placed = label->get_global_position() - s->get_global_position();
    EXPECT_NEAR(placed.x, -130.0f, 0.01f);
    EXPECT_NEAR(placed.y, 68.0f, 0.01f);
    EXPECT_TRUE(label->is_visible());
  }
}
