// A fighter record on any bytes, through the loader, the viewer's overrides,
// its collision shapes and the physics: nothing crashes or aborts, and two such
// fighters thrown at each other inside walls stay finite.
//
// Input: a fighter's JSON text, optionally preceded by the text of
// actor_settings.cfg and a line "%%".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/headless.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/paths.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/actor_collision_profile.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/settings/actor_settings.hpp"

namespace {

using engine::Vec2;

// Without a collision profile the shape is built from body_radius, with a radius of zero or below
// raised to 1.
game::CollisionShapeSpec shape_of(const game::ActorDefinition& d) {
  if (d.collision_profile) return d.collision_profile->create_shape(&d);
  game::CollisionShapeSpec s;
  s.radius = std::max(d.body_radius, 1.0);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first call also points the engine's user data folder at this scratch one, so it has to
  // come before any store is built.
  const std::filesystem::path& dir = fuzz_support::user_dir("fuzz_fighter_loader");
  std::string_view input(reinterpret_cast<const char*>(data), size);
  engine::LogCapture quiet;
  std::string_view settings_text, record_text = input;
  // The separator needs a newline on both sides; without it the whole input is the record and the
  // settings are empty. The 4 skipped below is the length of that separator.
  if (std::size_t cut = input.find("\n%%\n"); cut != std::string_view::npos) {
    settings_text = input.substr(0, cut);
    record_text = input.substr(cut + 4);
  }
  {
    // Rewritten even when the settings are empty, so nothing from the previous input in this
    // process carries over. The inner scope closes the stream before the settings are used.
    std::ofstream out(dir / game::ActorSettings::FILE_NAME, std::ios::binary | std::ios::trunc);
    out.write(settings_text.data(), static_cast<std::streamsize>(settings_text.size()));
  }
  game::ActorDefinitionPtr record = game::parse_actor_definition(std::string(record_text), "fuzz");
  // A rejected record is a normal outcome for arbitrary bytes; once one has loaded, a null runtime
  // record is a finding.
  if (!record) return 0;
  game::ActorSettings settings;
  game::ActorDefinitionPtr runtime = settings.apply_to_definition(*record);
  if (!runtime) fuzz_support::finding("fuzz_fighter_loader", "no runtime record for a loaded one");

  std::vector<game::CollisionShapeSpec> shapes{shape_of(*runtime)};
  if (runtime->collision_profile && runtime->sprite_frames) {
    int n = 0;
    for (engine::StringName anim : runtime->sprite_frames->order) {
      // At most three animations are tried, which with the base shape and its duplicate limits the
      // scene to five bodies.
      if (++n > 3) break;
      shapes.push_back(runtime->collision_profile->create_shape_for_animation(runtime.get(), anim));
      (void)runtime->get_animation_scale_vector(anim);
    }
  }

  // Two bodies of the first shape and one of each other, thrown at each other in a walled box.
  engine::SceneTree tree;
  engine::HeadlessDriver driver(tree);
  engine::physics_world(tree);
  auto* arena = tree.root()->make_child<engine::Node2D>(engine::StringName("Arena"));
  const engine::Rect2 box(0, 0, 1600, 1200);
  // The walls lie just outside the box, and the top and bottom ones are 1680 wide (1600 plus 40 at
  // each end), which closes the corners.
  for (engine::Rect2 wall : {engine::Rect2(-40, -40, 1680, 40), engine::Rect2(-40, 1200, 1680, 40),
                             engine::Rect2(-40, 0, 40, 1200), engine::Rect2(1600, 0, 40, 1200)}) {
    auto* w = arena->make_child<engine::StaticBody2D>(engine::StringName("Wall"));
    w->set_position(wall.get_center());
    w->add_shape(engine::Shape2D::rectangle(wall.size));
  }
  shapes.insert(shapes.begin(), shapes.front());
  std::vector<engine::RigidBody2D*> bodies;
  const double speed = std::clamp(runtime->move_speed, 0.0, 5000.0);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    auto body = std::make_unique<engine::RigidBody2D>();
    // Even indexes start at x 400 and odd ones at 1200, with a new row 200 lower for each pair:
    // bodies 0 and 1 at y 300, body 4 at (400, 700). Each is aimed at the centre, (800, 600).
    Vec2 at(400.0f + 800.0f * static_cast<float>(i % 2), 300.0f + 200.0f * static_cast<float>(i / 2));
    body->set_position(at);
    body->set_mass(runtime->mass);
    body->set_linear_velocity((box.get_center() - at).normalized() * static_cast<float>(speed));
    Vec2 offset = runtime->collision_profile ? runtime->collision_profile->get_shape_offset() : Vec2();
    body->add_shape(game::ActorBody::to_physics_shape(shapes[i]), offset);
    bodies.push_back(arena->add(std::move(body)));
  }
  driver.frame(30);
  for (engine::RigidBody2D* b : bodies) {
    if (!b->get_position().is_finite() || !b->get_linear_velocity().is_finite()) fuzz_support::finding("fuzz_fighter_loader", "a body left the numbers");
  }
  return 0;
}
