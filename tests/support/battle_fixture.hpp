/*
 * Builds the scene while it is still detached, links the battle services to one another, and then
 * hands the whole scene to the tree. Fighters come in two steps: make_definition() describes one,
 * and spawn() turns the description into a body that is given the registry, combat and battle
 * nodes. The public pointers let a test reach those services directly, while the nodes behind them
 * belong to the scene. The battle is already ACTIVE after construction, but start_battle() is the
 * step that resumes movement and tells abilities the battle has begun.
 */
#pragma once
// A small headless battle for tests: a tree, a walled box, a registry, a
// combat gate and a battle controller (ACTIVE unless told otherwise), and
// fighters built from definitions the test writes in code.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/headless.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/action_controller.hpp"
#include "game/fighter/animation_controller.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/battle/combat_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/hitbox_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"

namespace game::testing {

// The list is built on the first call and shared by reference afterwards, so it does not depend on
// the initialisation order of other source files.
inline const std::vector<std::string>& all_controllers() {
  static const std::vector<std::string> c = {
      "scripts/controllers/ability_controller",   "scripts/controllers/action_controller",
      "scripts/controllers/animation_controller", "scripts/controllers/audio_controller",
      "scripts/controllers/health_controller",    "scripts/controllers/hitbox_controller",
      "scripts/controllers/movement_controller",  "scripts/controllers/status_controller",
      "scripts/controllers/vfx_controller",
  };
  return c;
}

// A definition with every controller and the given abilities.
inline ActorDefinitionPtr make_definition(const std::string& id, std::vector<std::string> abilities = {},
                                          double max_hp = 100.0, double move_speed = 300.0) {
  auto d = std::make_shared<ActorDefinition>();
  d->id = engine::StringName(id);
  d->display_name = id;
  d->max_hp = max_hp;
  d->move_speed = move_speed;
  // Copies the shared list, so a test may trim the controllers of one definition without changing
  // the next.
  d->controller_scripts = all_controllers();
  d->ability_scripts = std::move(abilities);
  return d;
}

// The fixture's scene: it knows its arena as a stage does (none while unset).
class FixtureStage : public engine::Node2D, public PlayableArena {
 public:
  FixtureStage() : engine::Node2D(engine::StringName("Stage")) {}
  std::optional<engine::Rect2> arena;
  std::optional<engine::Rect2> playable_arena_rect() const override { return arena; }
};

class BattleFixture {
 public:
  // A box of `size` with 16 px walls around it, top-left at `origin`.
  explicit BattleFixture(engine::Vec2 origin = {265, 80}, engine::Vec2 size = {750, 560}) {
    // A fixed seed makes random choices repeat from run to run.
    engine::rng().seed(1);
    auto owned = std::make_unique<FixtureStage>();
    // Taken before ownership moves into the tree below; `owned` is null from then on.
    scene = owned.get();
    scene->arena = engine::Rect2(origin, size);
    system_root = scene->make_child<engine::Node>("SystemRoot");
    registry = system_root->make_child<ActorRegistry>();
    router = system_root->make_child<CollisionRouter>();
    combat = system_root->make_child<CombatController>();
    battle = system_root->make_child<BattleController>();
    // Needs both nodes, so it follows their creation.
    combat->setup(registry, battle);
    battle->set_phase(BattlePhase::ACTIVE);
    arena_root = scene->make_child<engine::Node2D>("ArenaRoot");
    actor_root = scene->make_child<engine::Node2D>("ActorRoot");
    projectile_root = scene->make_child<engine::Node2D>("ProjectileRoot");
    add_walls(origin, size);
    tree.change_scene_to_node(std::move(owned));
    // Runs the work deferred so far, so a test can spawn fighters without stepping a frame first.
    tree.flush_deferred();
  }

  // Positions are wall centres, so each is pushed out by half of `t` and the inner faces lie
  // exactly on the box. With the default box, WallTop is centred at (640, 72) and measures 782 x
  // 16, which puts its lower edge at y = 80. Every wall is longer than its side by `t` at both
  // ends, so the walls overlap at the corners and leave no gap.
  void add_walls(engine::Vec2 o, engine::Vec2 s, float t = 16.0f) {
    struct W {
      const char* name;
      engine::Vec2 pos;
      engine::Vec2 size;
    } walls[] = {
        {"WallTop", {o.x + s.x / 2, o.y - t / 2}, {s.x + 2 * t, t}},
        {"WallBottom", {o.x + s.x / 2, o.y + s.y + t / 2}, {s.x + 2 * t, t}},
        {"WallLeft", {o.x - t / 2, o.y + s.y / 2}, {t, s.y + 2 * t}},
        {"WallRight", {o.x + s.x + t / 2, o.y + s.y / 2}, {t, s.y + 2 * t}},
    };
    for (const auto& w : walls) {
      auto* wall = arena_root->make_child<engine::StaticBody2D>(engine::StringName(w.name));
      wall->set_position(w.pos);
      wall->add_shape(engine::Shape2D::rectangle(w.size));
      wall->add_to_group("arena_wall");
    }
  }

  // Builds, places and registers a fighter.
  ActorBody* spawn(const ActorDefinitionPtr& def, engine::Vec2 position, int team, int player = -1,
                   bool register_it = true) {
    auto body = make_actor_body_scene();
    // Initialised before it joins the tree, so the body already has its definition and services
    // when it is added.
    body->initialize(def, player, team, registry, combat, battle, projectile_root);
    ActorBody* raw = actor_root->add(std::move(body));
    raw->set_global_position(position);
    // With `register_it` false the body is in the scene but unknown to the registry and router,
    // and start_battle() passes it by.
    if (register_it) {
      registry->register_actor(raw);
      router->register_actor(raw);
    }
    return raw;
  }

  void start_battle() {
    battle->set_phase(BattlePhase::ACTIVE);
    for (ActorBody* a : registry->get_actors()) {
      // Both controllers are optional here, since a test may define a fighter without them.
      if (auto* m = a->controller<MovementController>()) m->resume();
      if (auto* ab = a->get_ability_controller()) ab->notify_battle_started();
    }
  }

  static HealthController* health(ActorBody* a) { return a->controller<HealthController>(); }
  static MovementController* movement(ActorBody* a) { return a->controller<MovementController>(); }

  // Declared before the driver, which holds on to it: members are built in this order and
  // destroyed in reverse.
  engine::SceneTree tree;
  engine::HeadlessDriver driver{tree};
  FixtureStage* scene = nullptr;
  engine::Node* system_root = nullptr;
  ActorRegistry* registry = nullptr;
  CollisionRouter* router = nullptr;
  CombatController* combat = nullptr;
  BattleController* battle = nullptr;
  engine::Node2D* arena_root = nullptr;
  engine::Node2D* actor_root = nullptr;
  engine::Node2D* projectile_root = nullptr;
};

}  // namespace game::testing
