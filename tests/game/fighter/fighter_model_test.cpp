/*
 * Builds fighters from definitions and checks how their controllers, abilities and statuses are
 * set up, ticked, switched off and looked up, how footsteps and the playable rectangle are
 * decided, and how the nearest enemy is found. Small probe components are registered under
 * "tests/" paths, so a definition or an add call can make them by path. They note what they hear
 * in their own fields or in vectors reached through g_events and g_ticks, which a test points at a
 * local vector only around the calls it records. BattleFixture supplies a running battle,
 * LooseFighter a plain scene without one. Searches over big crowds are compared with a simple read
 * of the whole roster.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "support/battle_fixture.hpp"
#include "game/fighter/kit_helpers.hpp"
#include "game/fighter/vfx_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/view.hpp"

using namespace game;
using namespace game::testing;
using engine::Vec2;

namespace {
// Not owned, and null means nothing is recorded. It points at a test's local vector, so the test
// must set it back to null before that vector goes out of scope, or a later hook would write
// through a dangling pointer.
std::vector<std::string>* g_events = nullptr;

class ProbeAbility : public BaseAbility {
 public:
  ProbeAbility() : BaseAbility("ProbeAbility") {}
  int count = 1;
  double ratio = 0.5;
  bool flag = false;
  // A copy of count taken during setup. It starts at 0 and would end up as the default 1 if
  // parameters were injected only after setup, so it tells the two orders apart.
  int seen_count_at_setup = 0;
  bool fear_immune = false;
  StringName immune_to;
  double retire = 0.0;
  int ticks = 0;
  // Names the three fields that a definition's ability parameters are matched against in the
  // tests. The other members are set directly by the tests.
  ARENA_TUNABLES(ProbeAbility, BaseAbility, ARENA_FIELD(count), ARENA_FIELD(ratio), ARENA_FIELD(flag))
  void setup(const ActorContextPtr& c) override {
    BaseAbility::setup(c);
    seen_count_at_setup = count;
  }
  void on_physics_tick(double) override { ticks++; }
  bool is_fear_immune() const override { return fear_immune; }
  bool is_status_immune(StringName n) const override { return n == immune_to; }
  double get_death_retire_delay() const override { return retire; }
  bool exempt = false;
  bool is_out_of_bounds_exempt() const override { return exempt; }
  void on_battle_teardown() override {
    // The enabled flag is written into the event itself because it has to be seen at the moment
    // the hook runs; read after the pass, it could not show whether the ability was switched off
    // before or after its hook.
    if (g_events) g_events->push_back(enabled ? "teardown-enabled" : "teardown-disabled");
  }
};
ARENA_REGISTER_COMPONENT("tests/probe_ability", ProbeAbility);

class ProbeStatus : public BaseStatus {
 public:
  ProbeStatus() : BaseStatus("ProbeStatus") {}
  int ticks = 0;
  void on_physics_tick(double) override { ticks++; }
};
ARENA_REGISTER_COMPONENT("tests/probe_status", ProbeStatus);

// Records every hook it hears; `disables` is switched off by the first hook it hears.
class HookRecorder : public BaseAbility {
 public:
  HookRecorder() : BaseAbility("HookRecorder") {}
  BaseAbility* disables = nullptr;
  std::vector<std::string> heard;
  // Notes the hook first and then switches the other ability off, still inside the pass that
  // called it. The target sits later in the list, so whether it hears the same hook shows if the
  // pass looks at the flag again.
  void hear(const char* hook) {
    heard.push_back(hook);
    if (disables) disables->enabled = false;
  }
  void on_battle_started() override { hear("started"); }
  void on_battle_teardown() override { hear("teardown"); }
  void on_battle_resolved() override { hear("resolved"); }
  void on_battle_ended() override { hear("ended"); }
  void on_actor_died() override { hear("died"); }
  void on_physics_tick(double) override { hear("tick"); }
  void on_body_collided(ActorBody*, Vec2) override { hear("collided"); }
  void on_damage_applied(double, ActorBody*, const Tags&) override { hear("applied"); }
  void on_damage_dealt(double, ActorBody*, const Tags&) override { hear("dealt"); }
};
ARENA_REGISTER_COMPONENT("tests/hook_recorder", HookRecorder);

// The same probe for statuses. It overrides five hooks only; the battle start, collision and
// damage hooks have no status counterpart in the tests, so a recorder stays silent in those cases.
class StatusRecorder : public BaseStatus {
 public:
  StatusRecorder() : BaseStatus("StatusRecorder") {}
  BaseStatus* disables = nullptr;
  std::vector<std::string> heard;
  void hear(const char* hook) {
    heard.push_back(hook);
    if (disables) disables->enabled = false;
  }
  void on_battle_teardown() override { hear("teardown"); }
  void on_battle_resolved() override { hear("resolved"); }
  void on_battle_ended() override { hear("ended"); }
  void on_actor_died() override { hear("died"); }
  void on_physics_tick(double) override { hear("tick"); }
};
ARENA_REGISTER_COMPONENT("tests/status_recorder", StatusRecorder);

class SetupOrderController : public ActorController {
 public:
  void setup(const ActorContextPtr& c) override {
    ActorController::setup(c);
    // Written after the base setup, under the node's own name. One class is registered under two
    // paths, and the name, which follows the path ("tests/first_probe_controller" becomes
    // FirstProbeController), is what tells the two instances apart.
    if (g_events) g_events->push_back("setup " + get_name().str());
  }
};
ARENA_REGISTER_COMPONENT("tests/first_probe_controller", SetupOrderController);
ARENA_REGISTER_COMPONENT("tests/second_probe_controller", SetupOrderController);

// A fighter with the probe ability on a menu scene: no battle around it.
struct LooseFighter {
  engine::SceneTree tree;
  // Built from a reference to the tree, so it has to be declared after it: members are constructed
  // in this order and destroyed in reverse, and the driver never outlives its tree.
  engine::HeadlessDriver driver{tree};
  ActorBody* body = nullptr;
  LooseFighter() {
    auto owned = std::make_unique<engine::Node2D>(engine::StringName("Menu"));
    // Taken before the unique_ptr is moved away. The tree owns the node from then on, and this
    // plain pointer is what the fighter is added to.
    engine::Node2D* scene = owned.get();
    tree.change_scene_to_node(std::move(owned));
    // A scene change is deferred, so it is flushed here to have the menu in place before the
    // fighter joins it.
    tree.flush_deferred();
    auto made = make_actor_body_scene();
    // The body is initialised before it enters the tree, and the three null arguments leave it
    // without a battle around it. A single probe ability is enough to see whether it ticks.
    made->initialize(make_definition("loose", {"tests/probe_ability"}), -1, 0, nullptr, nullptr, nullptr);
    body = scene->add(std::move(made));
  }
};
}  // namespace

TEST(FighterModel, InitialiseOrderNamesAndInjection) {
  std::vector<std::string> events;
  g_events = &events;
  BattleFixture f;
  // The same path twice checks that two abilities of one kind can live under one fighter. Lookup
  // by the plain name must still give the first, while the second gets another name.
  auto def = make_definition("probe", {"tests/probe_ability", "tests/probe_ability"});
  // "Second" is put ahead of "first" on purpose: set-up in sorted order would swap the two events,
  // so only the order of the data passes. Inserting at the front also keeps the fixture's usual
  // controllers behind them.
  def->controller_scripts.insert(def->controller_scripts.begin(), {"tests/second_probe_controller", "",
                                                                   "tests/first_probe_controller"});
  // Values are converted to the type of the field: 2.6 becomes the int 3, so it is rounded and not
  // cut off, and the whole number 7 becomes the double 7.0. "nope" matches no field and is passed
  // over without spoiling the others.
  def->ability_parameters.set("ProbeAbility", ValueMap{{"count", 2.6}, {"ratio", 7}, {"flag", true}, {"nope", 1}});
  ActorBody* a = f.spawn(def, {400, 300}, 0);
  // Recording ends before the second fighter is spawned from the same definition, which would run
  // the same controllers' setup again.
  g_events = nullptr;
  EXPECT_EQ(events[0], "setup SecondProbeController") << "controllers set up in data order";
  EXPECT_EQ(events[1], "setup FirstProbeController");
  auto* ab = a->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(ab->count, 3);
  EXPECT_EQ(ab->seen_count_at_setup, 3) << "setup already sees injected values";
  EXPECT_DOUBLE_EQ(ab->ratio, 7.0);
  EXPECT_TRUE(ab->flag);
  EXPECT_EQ(a->get_ability_controller()->get_abilities().size(), 2u) << "second of a kind gets a distinct name";
  def->ability_parameters.set("ProbeAbility", ValueMap{{"count", -2.5}});
  ActorBody* b = f.spawn(def, {500, 300}, 1);
  // -2.5 must give -3, so halves round away from zero. Truncation, or rounding halves to even,
  // would give -2.
  EXPECT_EQ(b->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility")->count, -3);
  EXPECT_EQ(a->actor_id, StringName("probe"));
  EXPECT_TRUE(a->is_alive());
}

TEST(FighterModel, MissingControllersDegradeQuietly) {
  BattleFixture f;
  engine::LogCapture log;
  auto def = make_definition("lonely", {"tests/probe_ability"});
  // Replaces the whole list, so this fighter has a health controller and nothing else. Its
  // definition still asks for an ability, which then has nowhere to go: spawning must log that and
  // carry on.
  def->controller_scripts = {"scripts/controllers/health_controller"};
  ActorBody* a = f.spawn(def, {400, 300}, 0);
  EXPECT_TRUE(log.contains("ActorBody: Actor lonely has no AbilityController."));
  EXPECT_EQ(a->get_ability_controller(), nullptr);
  auto nohealth = make_definition("ghost");
  nohealth->controller_scripts = {"scripts/controllers/ability_controller"};
  ActorBody* g = f.spawn(nohealth, {500, 300}, 1);
  EXPECT_FALSE(g->is_alive()) << "no HealthController counts as dead";
  auto nomove = make_definition("still", {"tests/probe_ability"});
  // The ability and health controllers are both there, yet ten frames give no tick: a fighter's
  // physics step depends on its movement controller, and without one the abilities are not
  // reached.
  nomove->controller_scripts = {"scripts/controllers/ability_controller", "scripts/controllers/health_controller"};
  ActorBody* s = f.spawn(nomove, {600, 300}, 2);
  f.driver.frame(10);
  EXPECT_EQ(s->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility")->ticks, 0)
      << "without a MovementController nothing ticks";
}

TEST(FighterModel, TickGatesByPhaseAndTeardown) {
  std::vector<std::string> events;
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("p", {"tests/probe_ability"}), {400, 300}, 0);
  auto* ab = a->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility");
  a->get_status_controller()->add_status("tests/probe_status");
  auto* st = a->get_status_controller()->get_status_as<ProbeStatus>("ProbeStatus");
  // An ability ticks while the battle is ACTIVE or RESOLVED and not in READY or TEARDOWN. Pausing
  // actor motion stops it even in ACTIVE. Statuses ignore all of this.
  struct Case {
    BattlePhase phase;
    bool paused;
    bool ability_ticks;
  } cases[] = {{BattlePhase::READY, false, false}, {BattlePhase::ACTIVE, false, true},
               {BattlePhase::ACTIVE, true, false}, {BattlePhase::RESOLVED, false, true},
               {BattlePhase::TEARDOWN, false, false}};
  for (const auto& c : cases) {
    f.battle->set_phase(c.phase);
    f.battle->set_actor_motion_paused(c.paused);
    // The counters run on through all the cases, so each case compares the difference over its own
    // three frames instead of the totals.
    int a0 = ab->ticks, s0 = st->ticks;
    f.driver.frame(3);
    EXPECT_EQ(ab->ticks - a0, c.ability_ticks ? 3 : 0) << static_cast<int>(c.phase) << c.paused;
    EXPECT_EQ(st->ticks - s0, 3) << "statuses tick in every phase";
  }
  // Recording covers just the two direct calls. The whole vector is compared, so a second entry
  // would fail the test as surely as a wrong one: the first teardown leaves the ability disabled,
  // and the second then finds nobody to tell.
  g_events = &events;
  a->get_ability_controller()->notify_battle_teardown();
  a->get_ability_controller()->notify_battle_teardown();
  g_events = nullptr;
  EXPECT_EQ(events, std::vector<std::string>{"teardown-disabled"}) << "disabled first; a second teardown reaches none";
}

// A fighter's image set belongs to its record's frame set: a record freed and
// another made at the same address get their own animations, and a set that
// no fighter shows any more is let go.
TEST(FighterModel, ImageSetsFollowTheRecordThatOwnsThem) {
  BattleFixture f;
  // Raw storage that both frame sets are built in, one after the other, which guarantees the same
  // address instead of hoping for it from the allocator. An image cache keyed by address alone
  // would hand the second record the first one's animations.
  alignas(FrameSet) unsigned char slot[sizeof(FrameSet)];
  auto frames_in_slot = [&slot](const char* animation) {
    auto* set = new (slot) FrameSet();
    set->animations[animation] = FrameAnimation{{}, 5, true};
    set->order.push_back(animation);
    // The deleter runs the destructor only, because the memory is a local array and must not go to
    // delete. The first set has to be destroyed before the second is built in the same bytes, and
    // the storage must outlive every shared_ptr to it.
    return std::shared_ptr<const FrameSet>(set, [](const FrameSet* p) { p->~FrameSet(); });
  };
  // A weak pointer watches the image set without keeping it alive. A shared one would itself hold
  // the set and the expiry check could never pass.
  std::weak_ptr<engine::SpriteFrames> first_set;
  {
    auto d = make_definition("first");
    d->sprite_frames = frames_in_slot("alpha_only");
    ActorBody* a = f.spawn(d, {400, 300}, 0);
    first_set = a->get_animated_sprite()->get_sprite_frames();
    ASSERT_FALSE(first_set.expired());
    EXPECT_TRUE(first_set.lock()->has_animation("alpha_only"));
    a->detach_and_free();
  }
  // By now the definition has gone out of scope and its fighter is freed; after this frame nothing
  // may hold the image set. The slot is built in again only afterwards.
  f.driver.frame();
  EXPECT_TRUE(first_set.expired()) << "no fighter shows the first set any more";
  auto d = make_definition("second");
  d->sprite_frames = frames_in_slot("beta_only");
  ActorBody* b = f.spawn(d, {400, 300}, 0);
  // Compared below with the next fighter's set by pointer. Equality there means one shared object
  // and not two sets with equal contents.
  auto second_set = b->get_animated_sprite()->get_sprite_frames();
  EXPECT_TRUE(second_set->has_animation("beta_only"));
  EXPECT_FALSE(second_set->has_animation("alpha_only"));
  ActorBody* c = f.spawn(d, {500, 300}, 1);
  EXPECT_EQ(c->get_animated_sprite()->get_sprite_frames(), second_set) << "fighters of one record share one set";
}

// Switching an ability or status off in the middle of a pass keeps it out of
// the next passes; only teardown also skips it in the pass that is running.
TEST(FighterModel, OnlyTeardownSkipsWhatWasSwitchedOffInTheSamePass) {
  using Notify = std::function<void(AbilityController*, StatusController*)>;
  // Each case names a hook, the calls that send it out, and whether the second recorder still
  // hears it in the pass where the first one switches it off.
  struct Case {
    const char* hook;
    Notify notify;
    bool second_hears;
  } cases[] = {
      {"started", [](AbilityController* a, StatusController*) { a->notify_battle_started(); }, true},
      {"resolved", [](AbilityController* a, StatusController* s) { a->notify_battle_resolved(); s->notify_battle_resolved(); }, true},
      {"ended", [](AbilityController* a, StatusController* s) { a->notify_battle_ended(); s->notify_battle_ended(); }, true},
      {"died", [](AbilityController* a, StatusController* s) { a->notify_actor_died(); s->notify_actor_died(); }, true},
      {"tick", [](AbilityController* a, StatusController* s) { a->notify_physics_tick(0.01); s->notify_physics_tick(0.01); }, true},
      {"collided", [](AbilityController* a, StatusController*) { a->notify_body_collided(nullptr, Vec2()); }, true},
      {"applied", [](AbilityController* a, StatusController*) { a->notify_damage_applied(1.0, nullptr, {}); }, true},
      {"dealt", [](AbilityController* a, StatusController*) { a->notify_damage_dealt(1.0, nullptr, {}); }, true},
      {"teardown", [](AbilityController* a, StatusController* s) { a->notify_battle_teardown(); s->notify_battle_teardown(); }, false},
  };
  for (const auto& c : cases) {
    BattleFixture f;
    ActorBody* body = f.spawn(make_definition("p", {"tests/hook_recorder", "tests/hook_recorder"}), {400, 300}, 0);
    AbilityController* ac = body->get_ability_controller();
    StatusController* sc = body->get_status_controller();
    // The pair is read by position, and the first must come before the second in the pass, or it
    // would switch off something that has already been told.
    ASSERT_EQ(ac->get_abilities().size(), 2u);
    auto* first = dynamic_cast<HookRecorder*>(ac->get_abilities()[0]);
    auto* second = dynamic_cast<HookRecorder*>(ac->get_abilities()[1]);
    auto* first_status = sc->add_status_as<StatusRecorder>("tests/status_recorder", "First");
    auto* second_status = sc->add_status_as<StatusRecorder>("tests/status_recorder", "Second");
    ASSERT_TRUE(first && second && first_status && second_status);
    first->disables = second;
    first_status->disables = second_status;
    c.notify(ac, sc);
    // Counts just the hook under test, so other hooks a recorder may have heard do not disturb the
    // result.
    auto heard = [&c](const std::vector<std::string>& h) { return std::count(h.begin(), h.end(), c.hook); };
    EXPECT_EQ(heard(first->heard), 1) << c.hook;
    EXPECT_EQ(heard(second->heard), c.second_hears ? 1 : 0) << c.hook;
    // True only when the case sends a status hook at all. For "started", "collided", "applied" and
    // "dealt" neither status hears anything, and expecting one call for the second would wrongly
    // fail.
    bool status_hook = heard(first_status->heard) > 0;
    if (status_hook) {
      EXPECT_EQ(heard(second_status->heard), c.second_hears ? 1 : 0) << c.hook << " (statuses)";
    }
    c.notify(ac, sc);
    // The count must not have grown: 1 stays 1 for the ordinary hooks and 0 stays 0 for teardown.
    // The flag therefore takes effect from the next pass on in every case.
    EXPECT_EQ(heard(second->heard), c.second_hears ? 1 : 0) << c.hook << ": switched off for the next pass";
  }
}

namespace {
// Collects labels from all the tick probes in one vector, which gives their order across
// components; a counter in each could not. Null turns recording off, and the pointer must be
// cleared before the vector dies.
std::vector<std::string>* g_ticks = nullptr;

// Says its label when it ticks, then does what it was given to do, once.
template <typename Base>
class TickLabel : public Base {
 public:
  // One template serves abilities and statuses, so both kinds go through the same cases with the
  // same behaviour.
  TickLabel() : Base("TickLabel") {}
  std::string label;
  std::function<void()> then;
  void on_physics_tick(double) override {
    if (g_ticks) g_ticks->push_back(label);
    // The action is moved out of the member before it runs. That makes it happen once, and it also
    // keeps the running function in a local variable, so an action that removes this very
    // component does not pull the code out from under itself.
    if (auto act = std::exchange(then, nullptr)) act();
  }
};
using TickLabelAbility = TickLabel<BaseAbility>;
using TickLabelStatus = TickLabel<BaseStatus>;
ARENA_REGISTER_COMPONENT("tests/tick_label_ability", TickLabelAbility);
ARENA_REGISTER_COMPONENT("tests/tick_label_status", TickLabelStatus);

// An ability without a tick of its own (like the hit pop-up and the hit flash).
class NoTickAbility : public BaseAbility {
 public:
  NoTickAbility() : BaseAbility("NoTickAbility") {}
};
ARENA_REGISTER_COMPONENT("tests/no_tick_ability", NoTickAbility);

// One fighter's abilities or statuses, made and removed by the position they were made at.
struct TickList {
  // Positions index the vectors below, which only grow. Removing a component leaves its entry in
  // place, so later positions do not shift: after remove(1), remove(3) still means the fourth one
  // made. An entry whose component was removed must not be used again.
  std::function<void(const std::string&)> add;
  std::function<void(std::size_t)> remove;
  std::function<void()> tick;
  std::vector<BaseAbility*> abilities;
  std::vector<BaseStatus*> statuses;
};

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  // The space goes in front of each item once something has been written, so there is none at
  // either end: "1" and "2" give "1 2", and an empty list gives an empty string, the same as a
  // pass nobody heard.
  for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

// The range is half open: tick_labels(0, 3) gives "0 1 2". Two ranges can leave one label out, as
// tick_labels(0, 17) followed by tick_labels(18, 20) skips exactly 17.
std::string tick_labels(int from, int to) {
  std::vector<std::string> labels;
  for (int i = from; i < to; ++i) labels.push_back(std::to_string(i));
  return joined(labels);
}
}  // namespace

// A step's pass reaches the components enabled when it began, in the order
// they were added: one added during the pass first hears the next, one removed
// during it is not reached, one that removes itself lets the rest hear. Past
// sixteen the list is taken another way, so the long cases reach beyond it.
// Each ability comes with one without a tick of its own behind it: those are
// left out of the passes, and the others must hear them just the same.
TEST(FighterModel, APassReachesWhatWasThereWhenItBeganInOrder) {
  struct Case {
    const char* what;
    // How many labelled components are added before the first pass. Their labels are their
    // positions, "0" up to made - 1, so the expected strings read as lists of positions.
    int made;
    int acting;  // the one that acts when it ticks in the first pass
    std::function<void(TickList&)> act;
    std::string first_pass, second_pass;
  } cases[] = {
      {"none acts", 4, -1, nullptr, "0 1 2 3", "0 1 2 3"},
      {"the first removes the third", 4, 0, [](TickList& l) { l.remove(2); }, "0 1 3", "0 1 3"},
      {"the second removes itself", 4, 1, [](TickList& l) { l.remove(1); }, "0 1 2 3", "0 2 3"},
      {"the first removes the second and the last", 4, 0,
       [](TickList& l) { l.remove(1); l.remove(3); }, "0 2", "0 2"},
      {"the third adds one", 4, 2, [](TickList& l) { l.add("new"); }, "0 1 2 3", "0 1 2 3 new"},
      {"the last adds one and removes the first", 4, 3, [](TickList& l) { l.add("new"); l.remove(0); },
       "0 1 2 3", "1 2 3 new"},
      {"twenty, none acts", 20, -1, nullptr, tick_labels(0, 20), tick_labels(0, 20)},
      {"twenty, the first removes the eighteenth", 20, 0, [](TickList& l) { l.remove(17); },
       tick_labels(0, 17) + " " + tick_labels(18, 20), tick_labels(0, 17) + " " + tick_labels(18, 20)},
      {"twenty, the seventeenth adds one", 20, 16, [](TickList& l) { l.add("new"); }, tick_labels(0, 20),
       tick_labels(0, 20) + " new"},
  };
  for (bool statuses : {false, true}) {
    for (const auto& c : cases) {
      BattleFixture f;
      ActorBody* body = f.spawn(make_definition("p"), {400, 300}, 0);
      AbilityController* ac = body->get_ability_controller();
      StatusController* sc = body->get_status_controller();
      TickList list;
      if (!statuses) {
        // The ASSERT macros return from the enclosing function, which must return void; the lambda
        // does. It also captures the list by reference, so the list has to stay where it is while
        // add, remove and tick are in use.
        list.add = [&](const std::string& label) {
          auto* a = dynamic_cast<TickLabelAbility*>(ac->add_ability("tests/tick_label_ability"));
          ASSERT_NE(a, nullptr);
          a->label = label;
          list.abilities.push_back(a);
          // The companion is not put in list.abilities, so positions keep counting labelled
          // abilities only. With 20 made the controller holds 40 abilities, of which 20 have a
          // tick to hear.
          ASSERT_NE(ac->add_ability("tests/no_tick_ability"), nullptr);
        };
        list.remove = [&](std::size_t i) { ac->remove_ability(list.abilities[i]); };
        list.tick = [&] { ac->notify_physics_tick(0.01); };
      } else {
        list.add = [&](const std::string& label) {
          // Each status gets a name of its own, such as "S0" or "Snew", so a clash of names plays
          // no part in the order being tested.
          auto* s = sc->add_status_as<TickLabelStatus>("tests/tick_label_status", StringName("S" + label));
          ASSERT_NE(s, nullptr);
          s->label = label;
          list.statuses.push_back(s);
        };
        list.remove = [&](std::size_t i) { sc->remove_status(list.statuses[i]); };
        list.tick = [&] { sc->notify_physics_tick(0.01); };
      }
      for (int i = 0; i < c.made; ++i) list.add(std::to_string(i));
      if (c.acting >= 0) {
        // Binds the case's action to this round's list. Both are held by reference, which is
        // enough because the action runs inside the first tick below and is used up there.
        std::function<void()> act = [&list, &c] { c.act(list); };
        if (statuses)
          dynamic_cast<TickLabelStatus*>(list.statuses[c.acting])->then = act;
        else
          dynamic_cast<TickLabelAbility*>(list.abilities[c.acting])->then = act;
      }
      std::vector<std::string> heard;
      g_ticks = &heard;
      list.tick();
      // The first pass is turned into a string before the vector is cleared. g_ticks keeps
      // pointing at the same vector, so after clear() it holds the second pass alone.
      std::string first = joined(heard);
      heard.clear();
      list.tick();
      g_ticks = nullptr;
      const char* kind = statuses ? "statuses" : "abilities";
      EXPECT_EQ(first, c.first_pass) << kind << ", " << c.what;
      EXPECT_EQ(joined(heard), c.second_pass) << kind << ", " << c.what << " (next pass)";
    }
  }
}

TEST(FighterModel, StatusImmunityDuplicatesAndLookups) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("p", {"tests/probe_ability"}), {400, 300}, 0);
  auto* ab = a->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility");
  StatusController* sc = a->get_status_controller();
  ab->fear_immune = true;
  ab->immune_to = "PoisonStatus";
  // Immunity to fear goes by the status name: "TigerFearStatus" and plain "fear" are both refused,
  // whatever the capitals, while "TigerBleedStatus" passes. The exact name "PoisonStatus" is
  // refused through the ability's other answer.
  EXPECT_FALSE(sc->can_apply_status("TigerFearStatus"));
  EXPECT_FALSE(sc->can_apply_status("fear"));
  EXPECT_TRUE(sc->can_apply_status("TigerBleedStatus"));
  EXPECT_FALSE(sc->can_apply_status("PoisonStatus"));
  // The name given to the new status is what counts. A harmless probe status called "fear" is
  // refused, and the caller gets null.
  EXPECT_EQ(sc->add_status("tests/probe_status", "fear"), nullptr);
  ab->enabled = false;
  EXPECT_TRUE(sc->can_apply_status("PoisonStatus")) << "a disabled ability is not asked";
  EXPECT_EQ(sc->add_status("tests/probe_ability"), nullptr) << "not a status";
  // Neither refusal may leave anything behind: the one turned down for its name and the one that
  // was no status at all are both absent from the tree.
  EXPECT_EQ(a->status_root->get_child_count(), 0);
  BaseStatus* one = sc->add_status("tests/probe_status", "Named");
  // A second status may ask for a name already taken. It is made as a separate object under a
  // generated name, so looking up "Named" still finds the first.
  BaseStatus* two = sc->add_status("tests/probe_status", "Named");
  EXPECT_NE(one, two);
  EXPECT_EQ(sc->get_status("Named"), one);
  // A name given at creation replaces the default one, so the status no longer answers to
  // "ProbeStatus".
  EXPECT_EQ(sc->get_status("ProbeStatus"), nullptr);
  one->enabled = false;
  // has_status asks whether the status is there and not whether it is switched on.
  EXPECT_TRUE(sc->has_status("Named"));
  sc->remove_status(one);
  EXPECT_EQ(sc->get_status("Named"), nullptr) << "removal detaches at once";
  EXPECT_EQ(sc->get_statuses(), std::vector<BaseStatus*>{two}) << "the second one keeps its generated name";
  EXPECT_DOUBLE_EQ(sc->get_death_retire_delay(), 0.0);
  // Two of one name both tick.
  BaseStatus* three = sc->add_status("tests/probe_status", "Named");
  f.driver.frame(2);
  EXPECT_EQ(dynamic_cast<ProbeStatus*>(two)->ticks, 2);
  EXPECT_EQ(dynamic_cast<ProbeStatus*>(three)->ticks, 2);
  // A carrier without an AbilityController accepts every status.
  auto plain = make_definition("plain");
  // With no ability controller there is no ability to claim immunity, so even "fear" is accepted.
  plain->controller_scripts = {"scripts/controllers/status_controller", "scripts/controllers/health_controller"};
  ActorBody* b = f.spawn(plain, {600, 300}, 1);
  EXPECT_NE(b->get_status_controller()->add_status("tests/probe_status", "fear"), nullptr);
}

TEST(FighterModel, PlayableRectangleRulesAndClamping) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("p", {"tests/probe_ability"}), {400, 300}, 0);
  auto* ab = a->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility");
  // The stage's own arena decides.
  f.scene->arena = engine::Rect2(281, 1, 718, 718);
  EXPECT_EQ(ab->get_playable_arena_rect(), engine::Rect2(281, 1, 718, 718));
  // Clamping.
  f.scene->arena = engine::Rect2(0, 0, 100, 400);
  // With a margin of 60 the x range would run from 60 to 40, which is impossible in a width of
  // 100. The y range, 60 to 340, has room, yet y is not clamped to 60 either: once one side is too
  // narrow the answer is the centre on both axes, (50, 200).
  EXPECT_EQ(ab->clamp_position_to_arena({-50, -50}, 60), Vec2(50, 200)) << "too narrow: the centre";
  // The radius is changed on the live definition after spawning and counts at the next call. At
  // 0.5 it is below the smallest default margin, so the corner position comes out at (1, 1) and
  // not (0.5, 0.5).
  a->definition->body_radius = 0.5;
  EXPECT_EQ(ab->clamp_position_to_arena({-50, -50}), Vec2(1, 1)) << "default margin at least 1";
  // Outside the tree: the fixed rectangle.
  ProbeAbility loose;
  EXPECT_EQ(loose.get_playable_arena_rect(), engine::Rect2(265, 80, 750, 560));
}

// The stage is asked whether it is an arena once per scene; a scene freed and
// another made in its place (the allocator tends to hand out the very address
// again) must be asked afresh, arena or not.
TEST(FighterModel, PlayableRectangleFollowsEachNewScene) {
  struct ArenaScene : engine::Node2D, PlayableArena {
    explicit ArenaScene(engine::Rect2 r) : engine::Node2D("Arena"), rect(r) {}
    std::optional<engine::Rect2> playable_arena_rect() const override { return rect; }
    engine::Rect2 rect;
  };
  // Of the arena's size, so it may land where an arena was.
  struct PlainScene : engine::Node2D {
    PlainScene() : engine::Node2D("Plain") {}
    // Pads the plain scene up to the size of the arena scene, so both ask the allocator for blocks
    // of the same size. Without it an address would hardly be used again across the two kinds, and
    // a stale answer would go unnoticed.
    char same_size[sizeof(ArenaScene) - sizeof(engine::Node2D)] = {};
  };
  // The view size is global, so it is saved here and put back at the end, or later tests would
  // measure another view. The checks in between use EXPECT, which does not return early and skip
  // the restoring.
  Vec2 view_before = engine::get_view_size();
  engine::set_view_size({1280, 720});
  engine::SceneTree tree;
  // The view of 1280 by 720 with 48 taken off every side: 1280 - 96 = 1184 and 720 - 96 = 624,
  // starting at (48, 48).
  const engine::Rect2 from_view(48, 48, 1184, 624);
  const struct Case {
    const char* what;
    engine::Rect2 arena;  // empty: a plain scene
    engine::Rect2 expected;
  } cases[] = {
      {"an arena", engine::Rect2(281, 1, 718, 718), engine::Rect2(281, 1, 718, 718)},
      {"a plain scene after it", engine::Rect2(), from_view},
      {"another arena", engine::Rect2(10, 20, 300, 400), engine::Rect2(10, 20, 300, 400)},
      {"an arena after an arena", engine::Rect2(5, 5, 50, 50), engine::Rect2(5, 5, 50, 50)},
      {"a plain scene again", engine::Rect2(), from_view},
  };
  for (const Case& c : cases) {
    // A small scene between, so the last one is freed before the next is made.
    tree.change_scene_to_node(std::make_unique<engine::Node>("Between"));
    tree.flush_deferred();
    std::unique_ptr<engine::Node> scene;
    // The default rectangle has no area, which is how a case asks for a plain scene.
    if (c.arena.has_area())
      scene = std::make_unique<ArenaScene>(c.arena);
    else
      scene = std::make_unique<PlainScene>();
    tree.change_scene_to_node(std::move(scene));
    tree.flush_deferred();
    // A new node in each scene asks the question, so the answer has to come from the scene it
    // stands in now and not from anything the asker has kept.
    engine::Node* probe = tree.get_current_scene()->make_child<engine::Node>("Probe");
    EXPECT_EQ(playable_arena_rect_for(probe), c.expected) << c.what;
  }
  engine::set_view_size(view_before);
}

TEST(FighterModel, PlayableRectangleFromTheViewWithoutArenaData) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("p", {"tests/probe_ability"}), {400, 300}, 0);
  auto* ab = a->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility");
  // Takes the arena away from the fixture's stage, which leaves the view as the only source for
  // the rectangle.
  f.scene->arena.reset();
  Vec2 view_before = engine::get_view_size();
  engine::set_view_size({1280, 720});
  EXPECT_EQ(ab->get_playable_arena_rect(), engine::Rect2(48, 48, 1184, 624)) << "the bare view, less 48";
  // A camera: its visible size over the larger of its horizontal zoom and 0.001, centred on it.
  auto* cam = f.scene->make_child<engine::Camera2D>("Camera");
  cam->set_position({1000, 500});
  // Only the horizontal zoom counts: 1280 / 2 by 720 / 2 is 640 by 360, centred on (1000, 500), so
  // it starts at (680, 320). Taking 48 off each side gives (728, 368) and 544 by 264. Using the
  // vertical 0.5 for the height would give 1440 instead of 360.
  cam->set_zoom({2.0f, 0.5f});
  cam->make_current();
  EXPECT_EQ(ab->get_playable_arena_rect(), engine::Rect2(728, 368, 544, 264));
  cam->set_zoom({-1.0f, 1.0f});
  engine::Rect2 wide = ab->get_playable_arena_rect();  // a zoom below 0.001 counts as 0.001
  // The sizes are in the hundred thousands and above, where floats are coarse, so the checks allow
  // a difference of 1 instead of asking for equality.
  EXPECT_NEAR(wide.size.x, 1280 * 1000 - 96, 1.0);
  EXPECT_NEAR(wide.size.y, 720 * 1000 - 96, 1.0);
  EXPECT_NEAR(wide.get_center().x, 1000, 1.0);
  engine::set_view_size(view_before);
}

TEST(FighterModel, PresentationOffsetMovesOnlyTheDisplay) {
  BattleFixture f;
  ActorBody* a = f.spawn(make_definition("p"), {400, 300}, 0);
  Vec2 before = a->presentation_root->get_position();
  a->set_presentation_offset({0, -20});
  EXPECT_EQ(a->presentation_root->get_position(), before + Vec2(0, -20));
  EXPECT_EQ(a->get_presented_global_position(), Vec2(400, 280));
  EXPECT_EQ(a->get_global_position(), Vec2(400, 300));
  // A body that was neither initialised nor put in the tree must still answer: its position (10,
  // 10) plus the offset (3, 4) gives (13, 14).
  auto bare = std::make_unique<ActorBody>();
  bare->set_position({10, 10});
  bare->set_presentation_offset({3, 4});
  EXPECT_EQ(bare->get_presented_global_position(), Vec2(13, 14));
}

TEST(FighterModel, WallFootstepsRespectTheCooldown) {
  BattleFixture f({0, 0}, {200, 200});
  auto def = make_definition("runner", {"scripts/abilities/random_bounce_movement_ability"});
  ActorBody* a = f.spawn(def, {100, 100}, 0);
  ActorBody* other = f.spawn(make_definition("other"), {20, 20}, 1);
  a->on_contact_begin(f.arena_root->get_child(0));
  EXPECT_NEAR(a->footstep_cooldown(), 0.08, 1e-9);
  f.driver.frame(2);
  // Read while the cooldown is still running. The exact comparison after the second wall contact
  // shows that the contact neither restarts it at 0.08 nor changes it in any other way.
  double left = a->footstep_cooldown();
  a->on_contact_begin(f.arena_root->get_child(1));
  EXPECT_EQ(a->footstep_cooldown(), left) << "within 0.08 s: one footstep";
  // Ten more frames let the cooldown run out, so a footstep would be possible again. The contact
  // with a fighter must then leave it at exactly zero.
  f.driver.frame(10);
  a->on_contact_begin(other);
  EXPECT_EQ(a->footstep_cooldown(), 0.0) << "fighters are no walls";
}

TEST(FighterModel, WithoutABattleAbilitiesTickAndDisabledOnesCountForNothing) {
  LooseFighter loose;
  engine::HeadlessDriver& driver = loose.driver;
  ActorBody* a = loose.body;
  AbilityController* ac = a->get_ability_controller();
  auto* ab = ac->get_ability_as<ProbeAbility>("ProbeAbility");
  driver.frame(3);
  EXPECT_EQ(ab->ticks, 3) << "no battle controller: the ticks run";
  // Both answers come from the ability and are passed on by the fighter and its controller. They
  // must drop back to "not exempt" and 0 as soon as the ability is disabled, although its fields
  // still hold the old values.
  ab->exempt = true;
  ab->retire = 4.0;
  EXPECT_TRUE(a->is_out_of_bounds_exempt());
  EXPECT_DOUBLE_EQ(ac->get_death_retire_delay(), 4.0);
  ab->enabled = false;
  EXPECT_FALSE(a->is_out_of_bounds_exempt()) << "a disabled ability exempts nobody";
  EXPECT_DOUBLE_EQ(ac->get_death_retire_delay(), 0.0);
  // The two lookups treat a disabled ability differently: search by name still finds it, while
  // get_abilities lists the enabled ones only and is empty here.
  EXPECT_EQ(ac->get_ability("ProbeAbility"), ab) << "found by name while disabled";
  EXPECT_TRUE(ac->get_abilities().empty());
  driver.frame(2);
  EXPECT_EQ(ab->ticks, 3) << "and it hears no hook";
  EXPECT_EQ(ActorContext().get_controller("HealthController"), nullptr) << "a context with no fighter";
}

// An ability is found by its node name as it stands, while it is under the
// fighter's ability root; a node of that name there that is no ability is no answer.
TEST(FighterModel, AnAbilityIsFoundByItsNameAsItStandsWhileItIsThere) {
  LooseFighter loose;
  ActorBody* a = loose.body;
  AbilityController* ac = a->get_ability_controller();
  BaseAbility* probe = ac->get_ability("ProbeAbility");
  ASSERT_NE(probe, nullptr);
  // A plain node under the ability root. The name search can reach it, but it must not be returned
  // as an ability.
  a->ability_root->make_child<engine::Node>("Decoy");
  // The steps build on one another and cannot be reordered: the plain node can take the old name
  // only because the probe was renamed before it, and the removal comes last.
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* asked;
    bool finds_probe;
  } steps[] = {
      {"as made", [] {}, "ProbeAbility", true},
      {"a node that is no ability", [] {}, "Decoy", false},
      {"a name nobody has", [] {}, "Nobody", false},
      {"renamed, by the new name", [&] { probe->set_name("Renamed"); }, "Renamed", true},
      {"renamed, by the old name", [] {}, "ProbeAbility", false},
      {"a plain node takes the old name", [&] { a->ability_root->make_child<engine::Node>("ProbeAbility"); },
       "ProbeAbility", false},
      {"switched off", [&] { probe->enabled = false; }, "Renamed", true},
      {"removed", [&] { ac->remove_ability(probe); }, "Renamed", false},
  };
  for (const Step& s : steps) {
    s.change();
    // The probe pointer is only compared here. After the last step the expected value is null, so
    // the removed ability is not touched again.
    EXPECT_EQ(ac->get_ability(engine::StringName(s.asked)), s.finds_probe ? probe : nullptr) << s.what;
  }
}

// A fighter's health controller is the controller of that name, as the search
// by name finds it, through every change of its controllers; its life follows.
TEST(FighterModel, TheHealthControllerIsTheOneOfThatNameAsTheControllersChange) {
  LooseFighter loose;
  ActorBody* a = loose.body;
  engine::Node* root = a->controller_root;
  ASSERT_NE(root, nullptr);
  HealthController* made = nullptr;
  // Owns the first health controller while it is out of the tree, so the same object, still alive,
  // can come back in the last step instead of being destroyed.
  std::unique_ptr<engine::Node> kept;
  auto named = [&] { return root->get_child_by_name(HealthController::NODE_NAME); };
  struct Step {
    const char* what;
    std::function<void()> change;
    bool has_one;
  } steps[] = {
      {"as made", [] {}, true},
      {"taken out", [&] { kept = root->remove_child(named()); }, false},
      {"a plain node takes the name", [&] { root->make_child<engine::Node>(HealthController::NODE_NAME); }, false},
      {"the plain node goes, a new one comes",
       [&] {
         // The plain node has to go first: with the name free, the new controller can take it and
         // become the one the search finds.
         named()->detach_and_free();
         made = root->add(std::make_unique<HealthController>());
       },
       true},
      {"the new one dies", [&] { made->set_current_hp(0.0); }, true},
      {"the first one comes back beside it", [&] { root->add_child(std::move(kept)); }, true},
  };
  for (const Step& s : steps) {
    s.change();
    // Asked first: the search and the life check read the controllers again themselves.
    HealthController* answer = a->controller<HealthController>();
    const bool alive = a->is_alive();
    auto* searched = dynamic_cast<HealthController*>(a->get_controller(HealthController::NODE_NAME));
    EXPECT_EQ(searched != nullptr, s.has_one) << s.what;
    // Compared as pointers, with the search by name as the reference. In the last step two health
    // controllers sit side by side, one dead and one alive, so a mix-up between them would show
    // here or in the life check.
    EXPECT_EQ(answer, searched) << s.what;
    // With no controller found the right side is false: a fighter without health counts as dead.
    EXPECT_EQ(alive, searched && searched->is_alive()) << s.what;
  }
}

TEST(FighterModel, FootstepsNeedAnInitialisedLivingFighterTouchingAWall) {
  BattleFixture f({0, 0}, {300, 300});
  engine::Node* wall = f.arena_root->get_child(0);
  ActorBody* border_post = f.spawn(make_definition("post"), {250, 250}, 1);
  // A fighter whose name contains "Border" makes a footstep although it is a fighter, so the name
  // is enough by itself. The other fighter, without such a name, makes none.
  border_post->set_name("BorderPost");
  ActorBody* fighter = f.spawn(make_definition("other"), {50, 250}, 1);
  // Not in the tree: what the fighter touched is only looked at.
  engine::StaticBody2D rock(engine::StringName("Rock"));
  engine::KinematicBody2D lift(engine::StringName("Lift"));
  engine::RigidBody2D crate(engine::StringName("Crate"));
  engine::Node2D shouted(engine::StringName("SideWALL"));
  engine::Node2D outer(engine::StringName("OuterBoundaryMark"));
  engine::Node2D decor(engine::StringName("Decor"));
  struct Case {
    const char* what;
    bool alive, initialised;
    engine::Node* other;
    bool plays;
  } cases[] = {
      {"a wall", true, true, wall, true},
      {"a dead fighter", false, true, wall, false},
      {"before initialise", true, false, wall, false},
      {"another fighter", true, true, fighter, false},
      {"a fighter named like a border", true, true, border_post, true},
      {"a static body of any name", true, true, &rock, true},
      {"a kinematic body of any name", true, true, &lift, true},
      {"a rigid body that is no wall", true, true, &crate, false},
      {"a name holding WALL in capitals", true, true, &shouted, true},
      {"a name holding Boundary", true, true, &outer, true},
      {"a plain node of another name", true, true, &decor, false},
  };
  for (const auto& c : cases) {
    // Every case gets a fresh runner whose cooldown is at zero, because a footstep from an earlier
    // case would hide the next. No frame runs inside the loop, so the runners gathering on one
    // spot do not act on each other.
    ActorBody* a = f.spawn(make_definition("runner"), {150, 150}, 0);
    if (!c.alive) BattleFixture::health(a)->set_current_hp(0);
    a->set_initialized(c.initialised);
    a->on_contact_begin(c.other);
    // The cooldown stands in for the sound: it rises above zero only when a footstep was started.
    EXPECT_EQ(a->footstep_cooldown() > 0.0, c.plays) << c.what;
  }
  // Until initialised the step does nothing of its own: the cooldown does not run.
  ActorBody* a = f.spawn(make_definition("idle", {"tests/probe_ability"}), {150, 150}, 0);
  // The contact comes while the fighter is initialised, so there is a cooldown to watch. Three
  // frames after the flag is cleared it must still be at its full 0.08, and the ability must not
  // have ticked.
  a->on_contact_begin(wall);
  a->set_initialized(false);
  f.driver.frame(3);
  EXPECT_NEAR(a->footstep_cooldown(), 0.08, 1e-9);
  EXPECT_EQ(a->get_ability_controller()->get_ability_as<ProbeAbility>("ProbeAbility")->ticks, 0);
}

// The nearest enemy comes from positions kept between moves; every kind of
// move must show in the next answer, and ties go to the earlier registered.
TEST(FighterModel, NearestEnemyFollowsEveryMoveAndTiesGoToTheEarlier) {
  BattleFixture f;
  ActorBody* self = f.spawn(make_definition("self"), {100, 100}, 0);
  ActorBody* mate = f.spawn(make_definition("mate"), {101, 100}, 0);
  ActorBody* a = f.spawn(make_definition("a"), {300, 100}, 1);
  ActorBody* b = f.spawn(make_definition("b"), {100, 300}, 2);
  (void)mate;
  // Both a and b are 200 away from self. The mate is 1 away, and would win if teams were left out
  // of account.
  EXPECT_EQ(find_nearest_enemy(self, f.registry), a) << "equally near: the earlier registered";
  b->move_now({100, 250});
  EXPECT_EQ(find_nearest_enemy(self, f.registry), b) << "a direct move";
  a->set_position({150, 100});
  EXPECT_EQ(find_nearest_enemy(self, f.registry), a) << "a local position set";
  // Moves that never touch b itself: a new parent, then that parent moving.
  auto* holder = f.actor_root->make_child<engine::Node2D>("Holder");
  // Moved before b is put under it. With false, b keeps its local (100, 250), so its world place
  // jumps to (100, 105), only 5 from self, without any setter being called on b.
  holder->set_position({0, -145});
  b->reparent(holder, false);
  EXPECT_EQ(find_nearest_enemy(self, f.registry), b) << "reparented without keeping its world place";
  holder->set_position({0, 100});
  // The holder's move from y -145 to 100 carries b to (100, 350), 250 away, so a at 50 is nearest
  // again. Positions kept for b have to be dropped when a parent moves.
  EXPECT_EQ(find_nearest_enemy(self, f.registry), a) << "its new parent moved";
  f.actor_root->set_position({1000, 0});  // the ancestor of all: self, a and b move alike
  // After the shift a stands at (1150, 100) and b at (1100, 350). From (1100, 340) b is 10 away,
  // although a is still the nearer one to self; the distance is taken from the given point.
  EXPECT_EQ(find_nearest_enemy(self, Vec2(1100, 340), f.registry), b) << "measured from elsewhere";
  f.health(b)->apply_damage(1e9, nullptr);
  EXPECT_EQ(find_nearest_enemy(self, f.registry), a) << "the dead are left out";
  a->queue_free();
  // Really frees a, so the search must not hold on to it. Only the mate is left, and an ally is no
  // answer.
  f.tree.flush_deferred();
  EXPECT_EQ(find_nearest_enemy(self, f.registry), nullptr);
}

// The same asker asking again with nothing moved gets its last answer back;
// any change in between (a death, a teleport, a move of one fighter only, a
// new point, a freed fighter, a new one joining) must show at once.
TEST(FighterModel, NearestEnemyAskedAgainSeesWhatChangedBetween) {
  BattleFixture f;
  ActorBody* self = f.spawn(make_definition("self"), {100, 100}, 0);
  ActorBody* a = f.spawn(make_definition("a"), {200, 100}, 1);
  ActorBody* b = f.spawn(make_definition("b"), {100, 400}, 2);
  ActorBody* c = f.spawn(make_definition("c"), {700, 700}, 3);
  f.driver.frame(1);
  // Each step starts from where the last one left things. The distances that decide are 100 to a,
  // 300 to b once a is dead, 50 to c after its teleport, 20 to b after self moved, 10 to c after
  // its local move, and b again when c is gone.
  const struct Step {
    const char* what;
    std::function<void()> change;
    ActorBody* expected;
  } steps[] = {
      {"nothing changed", [] {}, a},
      {"the nearest died", [&] { f.health(a)->apply_damage(1e9, nullptr); }, b},
      {"a teleport of another", [&] { c->move_now({100, 150}); }, c},
      {"the asker itself moved", [&] { self->move_now({100, 380}); }, b},
      {"one fighter moved by its local position", [&] { c->set_position({100, 390}); }, c},
      {"the nearest freed", [&] {
         c->queue_free();
         f.tree.flush_deferred();
       }, b},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(find_nearest_enemy(self, f.registry), s.expected) << s.what;
    // The second ask changes nothing in between, so it may be answered from the kept result, which
    // has to equal the fresh one.
    EXPECT_EQ(find_nearest_enemy(self, f.registry), s.expected) << s.what << ", asked twice";
  }
  EXPECT_EQ(find_nearest_enemy(self, Vec2(200, 100), f.registry), b) << "the same asker from another point";
  // The same point with another asker must not reuse the answer just given: that answer was b, and
  // here b itself is asking.
  EXPECT_EQ(find_nearest_enemy(b, Vec2(200, 100), f.registry), self) << "another asker from that point";
  // A fighter joining at a nearer place than the kept answer.
  ActorBody* d = f.spawn(make_definition("d"), {200, 110}, 4);
  // The new fighter is 10 from the point while the kept answer, b, is much farther. Joining alone
  // has to make the kept answer invalid, since no old fighter moved.
  EXPECT_EQ(find_nearest_enemy(self, Vec2(200, 100), f.registry), d) << "a fighter joined";
  // Inside one step, as fighters ask in turn while others move between their asks.
  ActorBody* e = f.spawn(make_definition("e"), {600, 600}, 5);
  f.driver.frame(1);
  d->move_now({610, 600});
  EXPECT_EQ(find_nearest_enemy(e, f.registry), d);
  // The old answer leaves and another fighter comes near, with no frame between: d is now about
  // 424 from e and b about 71. Checking only whether the old answer still lives would return d.
  d->move_now({900, 900});
  b->move_now({650, 650});
  EXPECT_EQ(find_nearest_enemy(e, f.registry), b) << "two moved between the same asker's asks";
}

// Where the one found stands comes from the search's own record: it must be,
// to the bit, what the fighter's get_global_position() reads at that moment,
// also under a turned and scaled parent, when asked again, right after moves
// within a step and for short rosters (read whole) and long ones (sorted);
// with no enemy left it is not touched.
TEST(FighterModel, NearestEnemyTellsWhereTheOneFoundStandsToTheBit) {
  // Three fighters make a roster short enough to be read whole, forty one long enough to be
  // sorted, so both ways of searching must report the position.
  for (const int crowd_size : {3, 40}) {
    SCOPED_TRACE(crowd_size);
    BattleFixture f;
    ActorBody* self = f.spawn(make_definition("self"), {100, 100}, 0);
    auto* holder = f.actor_root->make_child<engine::Node2D>("Holder");
    // Uneven numbers, a turn and unequal scales make the world position the result of several
    // rounded float operations. A position worked out in another way or at another moment would
    // then differ in its last bits.
    holder->set_position({13.37f, -7.1f});
    holder->set_rotation(0.3);
    holder->set_scale({1.3f, 0.7f});
    engine::Random rng;
    rng.seed(5);
    std::vector<ActorBody*> others;
    for (int i = 0; i < crowd_size; ++i) {
      ActorBody* a = f.spawn(make_definition("other"), {static_cast<float>(rng.randf_range(0.0, 900.0)),
                                                        static_cast<float>(rng.randf_range(0.0, 700.0))},
                             1 + i % 3);
      // Every second fighter goes under the turned parent and keeps its world place; the others
      // stay directly under the actor root, so both kinds compete in each search.
      if (i % 2 == 0) a->reparent(holder, true);
      others.push_back(a);
    }
    auto expect_exact = [&](const char* what, Vec2 from) {
      Vec2 at(-1.0f, -1.0f);
      ActorBody* found = find_nearest_enemy(self, from, f.registry, at);
      ASSERT_NE(found, nullptr) << what;
      // The form that also reports a position must pick the same fighter as the plain one.
      EXPECT_EQ(found, find_nearest_enemy(self, from, f.registry)) << what;
      const Vec2 read = found->get_global_position();
      // Compares the bytes and not the values: == on floats takes 0.0 and -0.0 as equal, while the
      // promise here is the same bits.
      EXPECT_EQ(std::memcmp(&at, &read, sizeof at), 0) << what << ": " << at.x << "," << at.y << " against "
                                                       << read.x << "," << read.y;
    };
    const struct Step {
      const char* what;
      std::function<void()> change;
    } steps[] = {
        {"as spawned", [] {}},
        {"asked again with nothing moved", [] {}},
        {"after a step", [&] { f.driver.frame(1); }},
        {"the parent of half of them turned", [&] { holder->set_rotation(-1.1); }},
        {"some teleported within the step", [&] {
           for (std::size_t i = 0; i < others.size(); i += 2) others[i]->move_now(others[i]->get_global_position() + Vec2(0.3f, 5.0f));
         }},
    };
    for (const Step& s : steps) {
      s.change();
      // Three origins are asked after every change: the asker's own place, a point within the
      // crowd's area and one far to the left of it.
      for (const Vec2 from : {self->get_global_position(), Vec2(450.0f, 350.0f), Vec2(-2000.0f, 50.0f)})
        expect_exact(s.what, from);
    }
    for (ActorBody* a : others) f.health(a)->apply_damage(1e9, nullptr);
    // A value no answer would leave behind, so the last check can tell an untouched output from
    // one reset to zero.
    Vec2 at(-1.0f, -1.0f);
    EXPECT_EQ(find_nearest_enemy(self, Vec2(450.0f, 350.0f), f.registry, at), nullptr);
    EXPECT_EQ(at, Vec2(-1.0f, -1.0f)) << "no enemy: left as it was";
  }
}

// A long roster is searched outward from the origin; the answer must
// be the one a read of every fighter in roster order gives: the nearest, the
// earliest registered of equally near ones, never an ally or oneself, from
// origins inside, on and outside the crowd, and again after the crowd moved.
TEST(FighterModel, NearestEnemyOfALongRosterIsTheOneAFullReadFinds) {
  BattleFixture f;
  auto definition = make_definition("crowd");
  engine::Random rng;
  rng.seed(47);
  std::vector<ActorBody*> crowd;
  for (int i = 0; i < 90; ++i) {
    // Some on a coarse lattice, so equal distances and shared spots come up.
    Vec2 at = i % 3 == 0 ? Vec2(static_cast<float>(rng.randi_range(0, 6) * 100), static_cast<float>(rng.randi_range(0, 4) * 100))
                         : Vec2(static_cast<float>(rng.randf_range(-50.0, 1500.0)), static_cast<float>(rng.randf_range(0.0, 900.0)));
    crowd.push_back(f.spawn(definition, at, i % 4));
  }
  // The reference answer. The strict < keeps the first of equally near fighters in roster order,
  // which is the tie rule the search must follow. Distances are squared floats, compared without a
  // root.
  auto full_read = [&](const ActorBody* self, Vec2 from) {
    ActorBody* best = nullptr;
    float best_distance = 0.0f;
    for (ActorBody* a : f.registry->alive_actors_view()) {
      if (a == self || a->team_id == self->team_id) continue;
      float d = from.distance_squared_to(a->get_global_position());
      if (!best || d < best_distance) best = a, best_distance = d;
    }
    return best;
  };
  auto check = [&](const char* what) {
    for (int q = 0; q < 200; ++q) {
      // With 90 fighters and 200 queries everyone asks at least twice. Those killed later go on
      // asking too: they are no longer answers, but the search from them must still agree.
      ActorBody* self = crowd[static_cast<std::size_t>(q) % crowd.size()];
      // One query in four starts on the asker itself, one on a coarse grid that makes equal
      // distances likely and reaches past the crowd, and the other two anywhere in a much wider
      // area.
      Vec2 from = q % 4 == 0   ? self->get_global_position()
                  : q % 4 == 1 ? Vec2(static_cast<float>(rng.randi_range(-2, 16) * 100), static_cast<float>(rng.randi_range(-2, 10) * 50))
                               : Vec2(static_cast<float>(rng.randf_range(-900.0, 2500.0)), static_cast<float>(rng.randf_range(-700.0, 1700.0)));
      ASSERT_EQ(find_nearest_enemy(self, from, f.registry), full_read(self, from))
          << what << ": query " << q << " from " << from.x << "," << from.y;
    }
  };
  check("as spawned");
  // Moving only every second fighter by an uneven step breaks up the lattice and mixes moved with
  // unmoved ones in any order the search has kept.
  for (std::size_t i = 0; i < crowd.size(); i += 2) crowd[i]->move_now(crowd[i]->get_global_position() + Vec2(37.0f, -21.0f));
  check("after half moved");
  for (std::size_t i = 0; i < crowd.size(); i += 5) f.health(crowd[i])->apply_damage(1e9, nullptr);
  check("after some died");
  // Everyone on one spot: every enemy equally near.
  for (ActorBody* a : crowd) a->move_now({400, 400});
  // Every distance is now equal, so the tie rule alone decides, and each asker must get the
  // earliest registered living enemy.
  check("all on one spot");
}

// The search reads the fighters nearest its origin first; whatever the layout
// (teams standing apart or mixed, many teams, ties on a lattice, everyone at
// one x, a list just long enough to be sorted, team numbers of any size) its
// answer must be the one a read of
// every fighter in roster order gives, also right after fighters joined,
// died or were moved within the same step.
TEST(FighterModel, NearestEnemyMatchesAFullReadOverLayoutsAndChangesWithinAStep) {
  struct Layout {
    const char* what;
    int fighters;
    // Maps a fighter's index to its team. The numbers need not be small, positive or in a row: the
    // last layout uses 70, -3 and 1000, with 1000 for a single fighter, so a team number cannot
    // serve as an array index.
    std::function<int(int)> team_of;
    std::function<Vec2(int, int, engine::Random&)> place;  // (index, team, rng)
  };
  auto around = [](float cx, float cy, float spread, engine::Random& rng) {
    return Vec2(cx + static_cast<float>(rng.randf_range(-spread, spread)),
                cy + static_cast<float>(rng.randf_range(-spread, spread)));
  };
  const Layout layouts[] = {
      {"eight teams standing apart", 80, [](int i) { return i / 10; },
       [&](int, int team, engine::Random& rng) {
         // Four columns by two rows: team 5 gathers around (550, 650). With a spread of 90 and at
         // least 350 between centres the groups do not overlap, so a fighter's nearest neighbours
         // are its allies and the search has to pass over them.
         return around(200.0f + 350.0f * static_cast<float>(team % 4), 200.0f + 450.0f * static_cast<float>(team / 4), 90.0f, rng);
       }},
      {"six teams mixed", 72, [](int i) { return i % 6; },
       [&](int, int, engine::Random& rng) { return around(700.0f, 400.0f, 650.0f, rng); }},
      {"more teams than the search orders", 66, [](int i) { return i % 22; },
       [&](int, int team, engine::Random& rng) {
         // Twenty-two teams of three at first, in two rows of eleven: team 13 lies around (200,
         // 300). Columns are 100 apart with a spread of 60, so neighbouring teams overlap.
         return around(100.0f * static_cast<float>(team % 11), 300.0f * static_cast<float>(team / 11), 60.0f, rng);
       }},
      {"ties on a lattice", 60, [](int i) { return i % 3; },
       [&](int, int, engine::Random& rng) {
         // Sixty fighters on 6 by 4 points must share places, so there are ties at distance zero
         // as well as between different points.
         return Vec2(static_cast<float>(rng.randi_range(0, 5) * 100), static_cast<float>(rng.randi_range(0, 3) * 100));
       }},
      {"one column: everyone at the same x", 40, [](int i) { return i % 4; },
       [&](int, int, engine::Random& rng) { return Vec2(500.0f, static_cast<float>(rng.randi_range(0, 12) * 40)); }},
      {"a short list, two teams on two rows", 28, [](int i) { return i % 2; },
       [&](int, int team, engine::Random& rng) {
         // The two teams keep to rows only 60 apart over a width of 1400. An ally may be close in
         // x without being an answer, and the enemy's row always adds 60 to the distance.
         return Vec2(static_cast<float>(rng.randf_range(0.0, 1400.0)), team == 0 ? 200.0f : 260.0f);
       }},
      {"one enemy far off, teams of any number", 56, [](int i) { return i == 55 ? 1000 : (i % 2 ? -3 : 70); },
       [&](int i, int, engine::Random& rng) { return i == 55 ? Vec2(5000.0f, -3000.0f) : around(400.0f, 400.0f, 200.0f, rng); }},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    BattleFixture f;
    auto definition = make_definition("crowd");
    engine::Random rng;
    rng.seed(91);
    std::vector<ActorBody*> crowd;
    for (int i = 0; i < layout.fighters; ++i) {
      const int team = layout.team_of(i);
      crowd.push_back(f.spawn(definition, layout.place(i, team, rng), team));
    }
    auto full_read = [&](const ActorBody* self, Vec2 from) {
      ActorBody* best = nullptr;
      float best_distance = 0.0f;
      for (ActorBody* a : f.registry->alive_actors_view()) {
        if (a == self || a->team_id == self->team_id) continue;
        const float d = from.distance_squared_to(a->get_global_position());
        if (!best || d < best_distance) best = a, best_distance = d;
      }
      return best;
    };
    auto check = [&](const char* when) {
      for (int q = 0; q < 150; ++q) {
        // Drawn from the crowd as it is now, so fighters that joined later ask as well as the
        // first ones.
        ActorBody* self = crowd[static_cast<std::size_t>(rng.randi_range(0, static_cast<int>(crowd.size()) - 1))];
        const Vec2 from = q % 3 == 0   ? self->get_global_position()
                          : q % 3 == 1 ? Vec2(static_cast<float>(rng.randi_range(-2, 14) * 100), static_cast<float>(rng.randi_range(-2, 10) * 100))
                                       : around(700.0f, 500.0f, 1800.0f, rng);
        ASSERT_EQ(find_nearest_enemy(self, from, f.registry), full_read(self, from))
            << when << ": query " << q << " by " << self->team_id << " from " << from.x << "," << from.y;
      }
    };
    // The only frame in each layout. All the changes after it happen within one step, so an order
    // prepared at the start of the step would be out of date unless it is corrected.
    f.driver.frame(1);
    check("after a step");
    // Within one step: each change followed by asks, with no step between.
    for (int k = 0; k < 6; ++k) {
      // Joiners reuse the first indexes, so they land in teams that already exist and are placed
      // by that layout's own rule.
      const int team = layout.team_of(k);
      crowd.push_back(f.spawn(definition, layout.place(k, team, rng), team));
    }
    check("fighters joined");
    // Strides of 7 here and 6 below touch different fighters for the most part, so the crowd ends
    // up with moved, dead, and both moved and dead ones.
    for (std::size_t i = 1; i < crowd.size(); i += 7) crowd[i]->move_now(around(700.0f, 500.0f, 900.0f, rng));
    check("some teleported");
    for (std::size_t i = 3; i < crowd.size(); i += 6) f.health(crowd[i])->apply_damage(1e9, nullptr);
    check("some died");
    // Both are alive: the loop above strikes positions 3, 9, 15 and so on and misses 0 and 2.
    // Putting one on the other gives an exact tie within the same step.
    crowd[0]->move_now(crowd[2]->get_global_position());
    check("two on one spot");
  }
}

// A controller asked before its set-up does nothing, and says so once per call.
TEST(FighterModel, ControllerCallsThatDoNothingSaySoOnce) {
  engine::LogCapture log;
  AbilityController abilities;
  StatusController statuses;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(abilities.add_ability("tests/probe_ability"), nullptr);
    EXPECT_EQ(statuses.add_status("tests/probe_status"), nullptr);
  }
  int said = 0;
  for (const engine::LogEntry& e : log.entries())
    if (e.text.find("did nothing") != std::string::npos) ++said;
  // Four calls are made, two on each controller, and only the first of each pair may speak.
  EXPECT_EQ(said, 2);
  EXPECT_TRUE(log.contains("AbilityController of no fighter: add_ability did nothing"));
  EXPECT_TRUE(log.contains("StatusController of no fighter: add_status did nothing"));
}

namespace {
// Counts the lines from anyone that contain "did nothing", the wording these messages share. A
// message from some other place would raise the count too, so an expected 1 also rules out extra
// complaints.
int did_nothing_lines(const engine::LogCapture& log) {
  int n = 0;
  for (const engine::LogEntry& e : log.entries())
    if (e.text.find("did nothing") != std::string::npos) ++n;
  return n;
}
}  // namespace

// Kit calls that would do nothing, for want of a controller, at the wrong moment
// of the step or on the wrong fighter, say so once (each made twice), naming the
// fighter and the call; the same calls made rightly say nothing.
TEST(FighterModel, KitCallsThatDoNothingSaySoOnceNamingTheFighterAndTheCall) {
  using Misuse = std::function<void(BattleFixture&, ActorBody*)>;
  // One way of calling the kit, with the fighter it is tried on and the message it must lead to.
  // The calls run twice on one fighter, which is what shows that the message is not repeated.
  struct Case {
    const char* what;
    const char* fighter;
    const char* missing;  // the controller the fighter is made without, or empty
    Misuse misuse;        // made twice on the same fighter
    const char* said;     // empty: nothing may be said
  } cases[] = {
      {"an untimed move submitted between steps", "mover", "",
       [](BattleFixture& f, ActorBody* a) {
         f.movement(a)->submit_request(MovementRequest::set_velocity(a, Vec2(100, 0), 5));
         f.driver.frame();
       },
       "MovementController of mover: submit_request did nothing: an untimed request came after the fighter's "
       "physics step"},
      {"a timed move submitted between steps (it acts in the next ones)", "dasher", "",
       [](BattleFixture& f, ActorBody* a) {
         auto dash = MovementRequest::set_velocity(a, Vec2(100, 0), 5);
         // The duration is what separates this from the case above: a timed request is still valid
         // in the coming steps, so handing it in between steps is correct and nothing is logged.
         dash->duration = 0.2;
         f.movement(a)->submit_request(dash);
         f.driver.frame();
       },
       ""},
      {"an untimed move submitted inside the fighter's step", "stepper", "",
       [](BattleFixture&, ActorBody* a) {
         MovementController* m = BattleFixture::movement(a);
         BodyStepState state;
         // Opens the step by hand, so the request arrives after begin_frame and before
         // resolve_forces takes it up. That is the right moment for an untimed request, and the
         // next begin_frame has nothing to report.
         m->begin_frame(1.0 / 60.0);
         m->submit_request(MovementRequest::set_velocity(a, Vec2(100, 0), 5));
         m->resolve_forces(state);
         m->begin_frame(1.0 / 60.0);
       },
       ""},
      {"a fighter without a movement controller", "still", "movement_controller",
       [](BattleFixture& f, ActorBody*) { f.driver.frame(); },
       "of still: physics step did nothing: the fighter has no MovementController"},
      {"a sibling ability asked of a fighter without an ability controller", "lone", "ability_controller",
       [](BattleFixture&, ActorBody* a) {
         // Asked through the status controller, since the fighter has no ability controller to ask
         // through. The message therefore starts with the one that asked.
         EXPECT_EQ(find_sibling_ability<BaseAbility>(*a->get_status_controller(), StringName("Any")), nullptr);
       },
       "StatusController of lone: find_sibling_ability did nothing: the fighter has no AbilityController"},
      {"a sound played through a fighter without an audio controller", "mute", "audio_controller",
       [](BattleFixture&, ActorBody* a) {
         EXPECT_EQ(play_actor_sound(a, a->get_status_controller(), StringName("hit"), 0, {}, 0.0), nullptr);
       },
       "StatusController of mute: play_actor_sound did nothing: the fighter has no AudioController"},
      {"a popup shown on a fighter without a vfx controller", "plain", "vfx_controller",
       [](BattleFixture&, ActorBody* a) {
         EXPECT_EQ(show_actor_popup(a, VfxRequest::damage_popup(a, 5.0, Vec2(300, 300))), nullptr);
       },
       "of plain: show_actor_popup did nothing: the fighter has no VfxController"},
      {"a heal handed to the health controller of another fighter", "healer", "",
       [](BattleFixture& f, ActorBody* a) {
         ActorBody* b = f.spawn(make_definition("patient"), {400, 300}, 0);
         // The request names b but is handed to the controller of a. The message names the holder,
         // "healer", because that is where the call went wrong. Each round spawns another patient,
         // and still only one line may appear.
         f.health(a)->submit_heal(HealRequest::create(a, b, 10.0));
       },
       "HealthController of healer: submit_heal did nothing: the request names another fighter"},
      {"a heal for a fighter that is gone", "survivor", "",
       [](BattleFixture& f, ActorBody* a) {
         ActorBody* gone = f.spawn(make_definition("gone"), {400, 300}, 0);
         // Made while the target still exists. It is then freed for good by the flush, so the
         // request outlives the fighter it names and the controller has to notice that instead of
         // using it.
         auto heal = HealRequest::create(a, gone, 10.0);
         gone->queue_free();
         f.tree.flush_deferred();
         f.health(a)->submit_heal(heal);
       },
       "HealthController of survivor: submit_heal did nothing: the fighter it names is gone"},
      {"a heal for anyone, or for the fighter itself", "patient", "",
       [](BattleFixture& f, ActorBody* a) {
         // Damage first, so that the heals have something to restore. A request that names nobody
         // is accepted just as one that names this fighter, and neither may log anything.
         f.health(a)->apply_damage(20.0, nullptr);
         f.health(a)->submit_heal(HealRequest::create(nullptr, nullptr, 5.0));
         f.health(a)->submit_heal(HealRequest::create(nullptr, a, 5.0));
       },
       ""},
  };
  for (const Case& c : cases) {
    // A new fixture and fighter for each case, so a message already given in one case cannot
    // silence the next.
    BattleFixture f;
    ActorDefinitionPtr def = make_definition(c.fighter);
    // Removes every controller path equal to the built one, before the fighter is made. The name
    // in the table is only the last part of the path.
    if (*c.missing) std::erase(def->controller_scripts, std::string("scripts/controllers/") + c.missing);
    ActorBody* a = f.spawn(def, {300, 300}, 0);
    // Opened after the spawn, so only what the two calls say is captured and not what was logged
    // while the fighter was being made.
    engine::LogCapture log;
    c.misuse(f, a);
    c.misuse(f, a);
    EXPECT_EQ(did_nothing_lines(log), *c.said ? 1 : 0) << c.what;
    if (*c.said) {
      EXPECT_TRUE(log.contains(c.said)) << c.what;
    }
  }
}

// Controllers used before their set-up do nothing and say so.
TEST(FighterModel, ControllerCallsBeforeSetUpSaySo) {
  engine::LogCapture log;
  AnimationController animation;
  AudioController audio;
  VfxController vfx;
  // Six calls on three controllers that were never set up: each controller speaks at its first
  // call and keeps quiet at the second, which gives three lines. The returned nulls show that no
  // player or popup was made.
  for (int i = 0; i < 2; ++i) {
    animation.submit_request(AnimationRequest::play(nullptr, StringName("idle")));
    EXPECT_EQ(audio.submit_request(AudioRequest::from_stream(nullptr, "assets/actors/brolo/hit")), nullptr);
    EXPECT_EQ(vfx.submit_request(VfxRequest::damage_popup(nullptr, 5.0, Vec2())), nullptr);
  }
  EXPECT_EQ(did_nothing_lines(log), 3);
  for (const char* said : {"AnimationController of no fighter: submit_request did nothing: called before",
                           "AudioController of no fighter: submit_request did nothing: called before",
                           "VfxController of no fighter: submit_request did nothing: called before"})
    EXPECT_TRUE(log.contains(said)) << said;
}
