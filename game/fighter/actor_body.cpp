/*
 * Builds a fighter's node tree, sets it up from its definition, runs its physics step and keeps
 * its look-ups, sprite and footstep sounds. initialize() must come first: until it ends, the
 * physics step and contacts do nothing. In each step the world's state is copied into a reused
 * BodyStepState, the abilities, statuses and hitboxes tick, the movement controller resolves the
 * velocity, and the result is written back. Controllers and containers are found through caches
 * that are refilled when a children version changes.
 */
#include "game/fighter/damage_gate.hpp"
#include "game/fighter/actor_body.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/resources.hpp"
#include "engine/render/canvas.hpp"
#include "game/core/sound.hpp"
#include "game/fighter/actor_collision_profile.hpp"
#include "game/fighter/actor_component.hpp"
#include "game/fighter/fighter_roster.hpp"
#include "game/fighter/battle_state.hpp"
#include "game/fighter/ability_controller.hpp"
#include "game/fighter/audio_controller.hpp"
#include "game/fighter/health_controller.hpp"
#include "game/fighter/hitbox_controller.hpp"
#include "game/fighter/movement_controller.hpp"
#include "game/fighter/status_controller.hpp"

namespace game {

namespace {
// preload_sounds() loads these and on_contact_begin() draws an index from 0 to 2, so a change in
// length must reach that draw too.
const char* FOOTSTEPS[3] = {"assets/audio/footsteps/step1", "assets/audio/footsteps/step2",
                            "assets/audio/footsteps/step3"};

// Every image of a fighter's asset folder (its kit's effects and projectiles,
// often its frames too); none for a fighter without a folder of its own (the
// kit draws it from another's).
std::vector<std::string> kit_image_paths(StringName id) {
  std::vector<std::string> paths;
  if (id.empty() || !engine::is_safe_resource_path(id.str())) return paths;
  const std::string folder = "assets/actors/" + id.str();
  std::optional<std::vector<std::string>> files = engine::list_resource_tree(folder);
  if (!files) return paths;
  // Paths are stored without the extension: fx/hit.png ends as folder/fx/hit. image_paths_of()
  // compares them with the frame paths as plain strings, so both must be written alike.
  for (const std::string& file : *files)
    if (file.ends_with(".png")) paths.push_back(folder + "/" + file.substr(0, file.size() - 4));
  return paths;
}
}

ActorBody::ActorBody() : engine::RigidBody2D("ActorBody"), step_state_(std::make_unique<BodyStepState>()) {
  set_collision_layer(COLLISION_LAYER);
  set_collision_mask(COLLISION_MASK);
}

ActorBody::~ActorBody() = default;

void ActorBody::on_transform_changed() {
  // Stamped before the base class reacts, so whatever its handler sets off already sees the new
  // stamp.
  motion_stamp_ = ++motion_epoch_;
  engine::RigidBody2D::on_transform_changed();
}

engine::Shape2D ActorBody::to_physics_shape(const CollisionShapeSpec& spec) {
  using K = CollisionShapeSpec::Kind;
  switch (spec.kind) {
    case K::Capsule: return engine::Shape2D::capsule(static_cast<float>(spec.radius), static_cast<float>(spec.height));
    case K::Rectangle: return engine::Shape2D::rectangle(spec.size);
    case K::ConvexPolygon: return engine::Shape2D::convex_polygon(spec.points);
    case K::Circle:
    default: return engine::Shape2D::circle(static_cast<float>(spec.radius));
  }
}

engine::CollisionShape2D* ActorBody::get_body_collision() const {
  return dynamic_cast<engine::CollisionShape2D*>(get_child_by_name("BodyCollision"));
}

// initialize() does not undo this: it replaces the shape but touches neither the layer, the mask
// nor the flag.
void ActorBody::disable_collision_after_death() {
  collision_disabled_ = true;
  set_collision_layer(0);
  set_collision_mask(0);
  if (auto* shape = get_body_collision()) shape->set_disabled(true);
}

void ActorBody::_integrate_forces(engine::PhysicsBodyState& s) {
  // Gravity scale 0 and no damping: the world's own integration changes nothing.
  if (!initialized_) return;
  // Reused every step, so the contact list allocates only once per fighter.
  BodyStepState& state = *step_state_;
  state.position = s.position;
  state.linear_velocity = s.linear_velocity;
  // The state object is reused, so the last step's flag and contacts must be wiped or they would
  // act again.
  state.teleported = false;
  state.contacts.clear();
  // The list asked for once: each ask checks whether the solve moved on.
  for (const engine::PhysicsContact& c : s.contacts()) state.contacts.push_back({c.collider(), c.normal});
  // The engine's state belongs to this callback. The pointer is set for the step alone, which
  // reads back through it what the ticks wrote to the body state.
  live_state_ = &s;
  run_physics_step(state, s.step);
  live_state_ = nullptr;
  // Velocity goes back after every step, position only after a teleport, so otherwise the solver's
  // own movement stands.
  s.linear_velocity = state.linear_velocity;
  step_velocity_ = state.linear_velocity;
  if (state.teleported) {
    s.position = state.position;
    // A teleport back to where the step began must also undo a direct move made
    // during the step (an ability freeing itself from a wall), which the state alone cannot tell.
    if (get_global_position() != state.position) move_now(state.position);
  }
}

// resolve_nodes() and the controller look-ups find these nodes by name, so a rename has to be made
// in both places. The circle of 32 is a start value that initialize() replaces.
std::unique_ptr<ActorBody> make_actor_body_scene() {
  auto body = std::make_unique<ActorBody>();
  body->add(std::make_unique<engine::CollisionShape2D>(engine::Shape2D::circle(32.0f), StringName("BodyCollision")));
  auto* presentation = body->make_child<engine::Node2D>("PresentationRoot");
  auto* visual = presentation->make_child<engine::Node2D>("VisualRoot");
  visual->make_child<engine::AnimatedSprite2D>(StringName(ActorBody::SPRITE_NAME));
  presentation->make_child<engine::Node2D>("VfxRoot");
  auto* anchor = presentation->make_child<engine::Node2D>("HpBarAnchor");
  anchor->set_position(Vec2(0.0f, 0.0f));
  body->make_child<engine::Node>("ControllerRoot");
  body->make_child<engine::Node>("AbilityRoot");
  body->make_child<engine::Node>("StatusRoot");
  body->make_child<engine::Node>("AudioRoot");
  return body;
}

ARENA_REGISTER_SCENE(ActorBody::SCENE, [] { return std::unique_ptr<engine::Node>(make_actor_body_scene().release()); });

// Fills only pointers that are still null, so it can be called repeatedly and keeps a node that
// was set before. The fallback paths serve scenes that hang the roots directly under the body.
void ActorBody::resolve_nodes() {
  auto find2d = [this](const char* main, const char* fallback) -> engine::Node2D* {
    if (auto* n = dynamic_cast<engine::Node2D*>(get_node(main))) return n;
    return fallback ? dynamic_cast<engine::Node2D*>(get_node(fallback)) : nullptr;
  };
  if (!presentation_root) presentation_root = find2d("PresentationRoot", nullptr);
  if (!visual_root) visual_root = find2d("PresentationRoot/VisualRoot", "VisualRoot");
  if (!vfx_root) vfx_root = find2d("PresentationRoot/VfxRoot", "VfxRoot");
  if (!hp_bar_anchor) hp_bar_anchor = find2d("PresentationRoot/HpBarAnchor", "HpBarAnchor");
  if (!controller_root) controller_root = get_child_by_name("ControllerRoot");
  if (!ability_root) ability_root = get_child_by_name("AbilityRoot");
  if (!status_root) status_root = get_child_by_name("StatusRoot");
  if (!audio_root) audio_root = get_child_by_name("AudioRoot");
  if (!animated_sprite) {
    if (visual_root)
      animated_sprite = dynamic_cast<engine::AnimatedSprite2D*>(visual_root->get_child_by_name(SPRITE_NAME));
    if (!animated_sprite) animated_sprite = dynamic_cast<engine::AnimatedSprite2D*>(get_node("VisualRoot/AnimatedSprite"));
  }
  // The rest positions are taken once, before an offset is applied. Taken again later they would
  // contain it: a rest y of -10 with offset -5 gives -15, and a second capture would turn that
  // into -20.
  if (!base_captured_ && (presentation_root || visual_root || vfx_root || hp_bar_anchor)) {
    base_captured_ = true;
    if (presentation_root) base_presentation_ = presentation_root->get_position();
    if (visual_root) base_visual_ = visual_root->get_position();
    if (vfx_root) base_vfx_ = vfx_root->get_position();
    if (hp_bar_anchor) base_hp_anchor_ = hp_bar_anchor->get_position();
    apply_presentation_offset();
  }
}

// The order matters: nodes are resolved before they are used, the context exists before the
// controllers' setup, all controllers are installed before the first is set up, and abilities come
// after them because add_ability() refuses to work without a context.
void ActorBody::initialize(const ActorDefinitionPtr& def, int p_player_index, int p_team_id, FighterRoster* registry,
                           DamageGate* combat, BattleState* battle, engine::Node2D* projectile_root) {
  resolve_nodes();
  definition = def;
  actor_id = def ? def->id : StringName();
  player_index = p_player_index;
  team_id = p_team_id;
  context = std::make_shared<ActorContext>();
  context->body = this;
  context->definition = def;
  context->registry = registry;
  context->combat = combat;
  context->battle = battle;
  context->projectile_root = projectile_root;
  // Physics of every fighter: frictionless full bounce, locked rotation, no forces.
  set_mass(def ? std::max(def->mass, 0.001) : 1.0);
  set_lock_rotation(true);
  set_gravity_scale(0.0);
  set_contact_monitor(true);
  set_max_contacts_reported(MAX_CONTACTS);
  set_linear_damp(0.0);
  set_angular_damp(0.0);
  set_bounce(1.0f);
  set_friction(0.0f);
  if (auto* shape = get_body_collision()) {
    if (def && def->collision_profile) {
      shape->set_shape(to_physics_shape(def->collision_profile->create_shape(def.get())));
      shape->set_position(def->collision_profile->get_shape_offset());
    } else {
      // At least 1, so a radius of 0.4 in the data becomes 1; without a definition it is 32. The
      // offset is zeroed because an earlier profile may have moved the shape.
      shape->set_shape(engine::Shape2D::circle(static_cast<float>(std::max(def ? def->body_radius : 32.0, 1.0))));
      shape->set_position(Vec2());
    }
  }
  if (engine::AnimatedSprite2D* sprite = get_animated_sprite(); sprite && def && def->sprite_frames) {
    sprite->set_sprite_frames(sprite_frames_for(def->sprite_frames));
    sprite->set_scale(def->get_animation_scale_vector(def->default_animation));
    if (sprite->get_sprite_frames()->has_animation(def->default_animation)) sprite->play(def->default_animation);
  }
  if (!footstep_connected_) {
    // Guards against a second connection when initialize() runs again, which would call the
    // contact handler twice per contact.
    footstep_connected_ = true;
    body_entered.connect([this](engine::Node* other) { on_contact_begin(other); }, this);
  }
  preload_sounds();
  preload_images();
  _install_controllers();
  _setup_controllers();
  if (AbilityController* abilities = get_ability_controller()) {
    if (def) {
      // Abilities are added in data order, which becomes their child order and so the order of
      // every fan-out. An unknown kind is logged with the fighter's id, then add_ability() returns
      // null for it and the loop goes on.
      for (const std::string& script : def->ability_scripts) {
        if (!engine::component_registry().has(script)) {
          engine::log_warning(engine::strfmt("ActorBody: unknown ability kind %s in the data of %s", script.c_str(),
                                             actor_id.c_str()));
        }
        abilities->add_ability(script);
      }
    }
  } else {
    engine::log_error(engine::strfmt("ActorBody: Actor %s has no AbilityController.", actor_id.c_str()));
  }
  auto* health = controller<HealthController>();
  if (health && hp_bar_anchor) {
    if (std::unique_ptr<engine::Node> bar = engine::scene_registry().create(HP_BAR_SCENE)) {
      // The cast comes before the move, and the bar is under its anchor before it is bound to the
      // health controller. A bar scene of another type is still added, just not bound.
      auto* view = dynamic_cast<HealthBarView*>(bar.get());
      hp_bar_anchor->add_child(std::move(bar));
      if (view) view->initialize(health);
    }
  }
  // Set last, so a physics step or contact during set-up finds a fighter that does not react yet.
  initialized_ = true;
}

void ActorBody::preload_sounds() {
  // Decoding on a sound's first play would stall a battle frame; streams are
  // decoded once and shared while a fighter holds them, so this costs only the first fighter of a kind.
  kit_sounds_.clear();
  if (!definition) {
    for (const char* step : FOOTSTEPS) keep_loaded(engine::AudioStream::load(step));
    return;
  }
  for (const std::string& path : sound_paths_of(*definition)) keep_loaded(engine::AudioStream::load(path));
}

std::vector<std::string> ActorBody::sound_paths_of(const ActorDefinition& def) {
  std::vector<std::string> paths(std::begin(FOOTSTEPS), std::end(FOOTSTEPS));
  for (const auto& [key, path] : def.audio_library)
    if (!path.empty()) paths.push_back(path);
  return paths;
}

std::vector<std::string> ActorBody::image_paths_of(const ActorDefinition& def) {
  std::vector<std::string> paths;
  if (const FrameSet* frames = def.sprite_frames.get()) {
    for (StringName name : frames->order)
      if (const FrameAnimation* a = frames->get(name)) paths.insert(paths.end(), a->frames.begin(), a->frames.end());
  }
  // Copies, not references, because the path list grows and may move its strings in the loop
  // below. Only folder images are filtered; a frame used twice stays twice. Frames walk1, walk1
  // and a folder with walk1 and slash give walk1, walk1, slash.
  std::unordered_set<std::string> listed(paths.begin(), paths.end());
  for (std::string& path : kit_image_paths(def.id))
    if (!listed.contains(path)) paths.push_back(std::move(path));
  return paths;
}

void ActorBody::keep_loaded(std::shared_ptr<engine::AudioStream> sound) {
  if (sound) kit_sounds_.push_back(std::move(sound));
}

void ActorBody::keep_loaded(std::shared_ptr<engine::Texture> image) {
  if (image) kit_images_.push_back(std::move(image));
}

void ActorBody::preload_images() {
  // One image already held, also one from keep_loaded(), is enough to skip the whole folder.
  if (!kit_images_.empty()) return;
  for (const std::string& path : kit_image_paths(actor_id))
    if (auto texture = engine::load_texture(path)) kit_images_.push_back(std::move(texture));
}

void ActorBody::_install_controllers() {
  if (!controller_root || !definition) return;
  for (const std::string& script : definition->controller_scripts) {
    if (script.empty()) continue;
    std::unique_ptr<engine::Node> node = engine::component_registry().create(script);
    if (!node) {
      engine::log_warning(engine::strfmt("ActorBody: unknown controller kind %s in the data of %s", script.c_str(),
                                         actor_id.c_str()));
      continue;
    }
    // get_controller() compares against this name, so the kind's upper camel form must equal the
    // name the controller is asked for by.
    node->set_name(StringName(engine::to_upper_camel(engine::kind_key_of(script))));
    controller_root->add_child(std::move(node));
  }
}

void ActorBody::_setup_controllers() {
  if (!controller_root) return;
  for (engine::Node* child : controller_root->get_children()) {
    if (auto* c = dynamic_cast<ActorComponent*>(child)) c->setup(context);
  }
}

// Finds the container by name, without controller_root. A body with no ControllerRoot never counts
// as current here.
bool ActorBody::controllers_current_unresolved() const {
  engine::Node* root = get_child_by_name("ControllerRoot");
  return root && root == cached_controller_root_ && root->children_version() == cached_controller_version_;
}

void ActorBody::refresh_controllers() const {
  // Asked many times per step: the controllers are listed once, again only when
  // the container's children change.
  engine::Node* root = controller_root ? controller_root : get_child_by_name("ControllerRoot");
  // These caches hold pointers from the old child list, so they go together. Life goes back to
  // unread because the health controller may be another one.
  controller_cache_.clear();
  typed_cache_.clear();
  cached_health_ = nullptr;
  cached_life_ = LIFE_UNREAD;
  cached_controller_root_ = root;
  cached_controller_version_ = root ? root->children_version() : 0;
  if (!root) return;
  for (engine::Node* child : root->get_children())
    if (auto* c = dynamic_cast<ActorController*>(child)) controller_cache_.emplace_back(c->get_name(), c);
  for (const auto& [name, c] : controller_cache_)
    if (name == HealthController::NODE_NAME) {
      cached_health_ = dynamic_cast<HealthController*>(c);
      break;
    }
}

engine::Node* ActorBody::child_container(StringName name) const {
  // One version covers the whole list: a change of the body's children drops it. A missing
  // container is stored as null, so it too is searched only once per version.
  if (containers_version_ != children_version()) {
    containers_.clear();
    containers_version_ = children_version();
  }
  for (const auto& [n, node] : containers_)
    if (n == name) return node;
  engine::Node* node = get_child_by_name(name);
  containers_.emplace_back(name, node);
  return node;
}

std::size_t ActorBody::next_kind_slot() {
  static std::size_t next = 0;
  return next++;
}

ActorController* ActorBody::get_controller(StringName controller_name) const {
  if (!controllers_current()) {
    refresh_controllers();
    if (!cached_controller_root_) return nullptr;
  }
  for (const auto& [name, c] : controller_cache_)
    if (name == controller_name) return c;
  return nullptr;
}

AbilityController* ActorBody::get_ability_controller() const { return controller<AbilityController>(); }

StatusController* ActorBody::get_status_controller() const { return controller<StatusController>(); }

bool ActorBody::read_life() const {
  // The list keeps its health controller cast once.
  if (!controllers_current()) refresh_controllers();
  // The cached value packs the epoch and the answer: epoch 7 and alive is 7 * 2 + 1 = 15, which
  // gives back 7 by the shift and 1 by the mask. At epoch 8 the shift no longer matches and
  // is_alive() is asked again. Without a health controller the low bit is 0, so the fighter counts
  // as not alive.
  const std::uint64_t epoch = HealthController::life_epoch();
  if ((cached_life_ >> 1) != epoch) cached_life_ = epoch * 2 + (cached_health_ && cached_health_->is_alive() ? 1 : 0);
  return (cached_life_ & 1) != 0;
}

bool ActorBody::is_out_of_bounds_exempt() const {
  AbilityController* a = get_ability_controller();
  return a && a->is_out_of_bounds_exempt();
}

void ActorBody::set_presentation_offset(Vec2 offset) {
  // Stored first because resolve_nodes() applies the offset itself when it captures the rest
  // positions.
  presentation_offset_ = offset;
  resolve_nodes();
  apply_presentation_offset();
}

void ActorBody::apply_presentation_offset() {
  if (!base_captured_) return;
  if (presentation_root) {
    presentation_root->set_position(base_presentation_ + presentation_offset_);
    // The visual, effect and bar nodes hang under this root and have moved with it; going on would
    // shift them twice.
    return;
  }
  if (visual_root) visual_root->set_position(base_visual_ + presentation_offset_);
  if (vfx_root) vfx_root->set_position(base_vfx_ + presentation_offset_);
  if (hp_bar_anchor) hp_bar_anchor->set_position(base_hp_anchor_ + presentation_offset_);
}

// Asks the presentation node first and the visual node second, as apply_presentation_offset()
// does. With neither node the offset is added by hand.
Vec2 ActorBody::get_presented_global_position() {
  resolve_nodes();
  if (presentation_root) return presentation_root->get_global_position();
  if (visual_root) return visual_root->get_global_position();
  return get_global_position() + presentation_offset_;
}

// begin_frame() opens the step, abilities, statuses and hitboxes then tick in that order, and
// resolve_forces() comes last so that it works on what all of them left behind.
void ActorBody::run_physics_step(BodyStepState& state, double delta) {
  if (!initialized_) return;
  footstep_cooldown_ = std::max(0.0, footstep_cooldown_ - delta);
  auto* movement = controller<MovementController>();
  if (!movement) {
    warn_misuse_once(*this, this, "physics step", "the fighter has no MovementController, so nothing of it ticks");
    return;
  }
  // A tick can free this fighter. The handle is asked after each group, before a member is used
  // again.
  engine::Weak<ActorBody> self(this);
  movement->begin_frame(delta);
  if (auto* abilities = get_ability_controller()) abilities->notify_physics_tick(delta);
  if (!self) return;
  if (auto* statuses = get_status_controller()) statuses->notify_physics_tick(delta);
  if (!self) return;
  if (auto* hitboxes = controller<HitboxController>()) hitboxes->physics_tick(delta);
  if (!self) return;
  // Keep-speed continues the velocity as the ticks left it, and a step with no
  // request keeps a velocity a tick wrote directly.
  if (live_state_) {
    state.linear_velocity = live_state_->linear_velocity;
    state.position = live_state_->position;
  }
  movement->resolve_forces(state);
}

bool ActorBody::is_wall_like(engine::Node* other) {
  if (!other) return false;
  // Asked on every contact a fighter begins: the group names are interned once.
  static const StringName WALL("wall"), ARENA_WALL("arena_wall"), WALLS("walls");
  if (other->is_in_group(WALL) || other->is_in_group(ARENA_WALL) || other->is_in_group(WALLS)) return true;
  // Read in place, letters folded as they are compared: a lower-cased copy of the name
  // allocated on every contact. The words are plain letters, so only A-Z need folding.
  const std::string& name = other->get_name().str();
  auto holds = [&name](std::string_view word) {
    if (name.size() < word.size()) return false;
    // A plain substring search: "StoneWall2" matches "wall" at index 5, once W is folded to w.
    for (std::size_t at = 0; at + word.size() <= name.size(); ++at) {
      std::size_t i = 0;
      for (; i < word.size(); ++i) {
        char c = name[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) break;
      }
      if (i == word.size()) return true;
    }
    return false;
  };
  return holds("wall") || holds("border") || holds("boundary");
}

void ActorBody::on_contact_begin(engine::Node* other) {
  if (!initialized_ || !is_alive() || footstep_cooldown_ > 0.0) return;
  // Static and kinematic bodies are the only objects of those kinds.
  const engine::CollisionObject2D* object = other ? other->as_collision_object() : nullptr;
  using Kind = engine::CollisionObject2D::Kind;
  // A body that is neither static nor kinematic, such as another fighter, counts only if its group
  // or name marks it as a wall.
  bool solid = object && (object->get_kind() == Kind::Static || object->get_kind() == Kind::Kinematic);
  if (!solid && !is_wall_like(other)) return;
  // Started only for a wall, so a contact with a fighter does not silence the next wall hit.
  footstep_cooldown_ = FOOTSTEP_COOLDOWN;
  const char* sound = FOOTSTEPS[engine::rng().randi_range(0, 2)];
  // Both ways use a volume of -4 dB. The request also carries a key and the cooldown; without an
  // audio controller the sound plays on a one-shot player, and without an AudioRoot as well there
  // is none.
  if (auto* audio = controller<AudioController>()) {
    auto request = AudioRequest::from_stream(this, sound, 5, "wall_footstep", FOOTSTEP_COOLDOWN);
    request->volume_db = -4.0;
    audio->submit_request(request);
  } else if (audio_root) {
    play_one_shot(audio_root, sound, -4.0);
  }
}

}  // namespace game

namespace game {

engine::AnimatedSprite2D* ActorBody::get_animated_sprite() {
  if (!animated_sprite) resolve_nodes();
  return animated_sprite;
}

bool ActorBody::has_sprite_frames() {
  engine::AnimatedSprite2D* s = get_animated_sprite();
  return s && s->get_sprite_frames();
}

bool ActorBody::sprite_has_animation(StringName name) {
  return has_sprite_frames() && get_animated_sprite()->get_sprite_frames()->has_animation(name);
}

void ActorBody::play_sprite_animation(StringName name, bool flip_h, Vec2 scale) {
  engine::AnimatedSprite2D* s = get_animated_sprite();
  if (!s) return;
  s->set_flip_h(flip_h);
  s->set_scale(scale);
  // Flip and scale are set on each call, but play() runs only for another name or a stopped
  // sprite, so a caller may ask every frame without restarting the animation.
  if (!(s->is_playing() && s->get_animation() == name)) s->play(name);
}

void ActorBody::set_sprite_material(double flash, double purple) {
  if (engine::AnimatedSprite2D* s = get_animated_sprite()) {
    s->set_flash_intensity(flash);
    s->set_purple_intensity(purple);
  }
}

std::shared_ptr<engine::SpriteFrames> ActorBody::sprite_frames_for(const std::shared_ptr<const FrameSet>& frames) {
  // Built once per frame set and shared by its fighters. The cache holds
  // neither the record nor the built set, so both go when their last user
  // does; an entry whose record is gone is stale even if another record now
  // lives at its address.
  struct Entry {
    std::weak_ptr<const FrameSet> record;
    std::weak_ptr<engine::SpriteFrames> built;
  };
  static std::unordered_map<const FrameSet*, Entry> cache;
  if (!frames) return nullptr;
  std::erase_if(cache, [](const auto& e) { return e.second.record.expired() || e.second.built.expired(); });
  if (auto it = cache.find(frames.get()); it != cache.end())
    if (auto built = it->second.built.lock()) return built;
  auto out = std::make_shared<engine::SpriteFrames>();
  for (StringName name : frames->order) {
    const FrameAnimation* a = frames->get(name);
    if (!a) continue;
    out->add_animation(name);
    out->set_animation_speed(name, a->speed);
    out->set_animation_loop(name, a->loop);
    for (const std::string& path : a->frames) {
      // An image that does not load is left out, so the animation has fewer frames and may even
      // end with none.
      if (auto tex = engine::load_texture(path)) out->add_frame(name, tex);
    }
  }
  cache[frames.get()] = Entry{frames, out};
  return out;
}

namespace {
// Collision outlines traced from images read the same textures the sprites show.
struct ProfileImageLoaderInstaller {
  // The object declared with this type is a static, so the loader is installed during static
  // initialisation, without a call from start-up.
  ProfileImageLoaderInstaller() {
    ActorCollisionProfile::set_image_loader([](const std::string& path) -> std::optional<AlphaImage> {
      auto tex = engine::load_texture(path);
      if (!tex || tex->get_width() <= 0 || tex->get_height() <= 0) return std::nullopt;
      AlphaImage img;
      img.width = tex->get_width();
      img.height = tex->get_height();
      img.alpha.resize(static_cast<size_t>(img.width) * img.height);
      const auto& data = tex->data();
      // Four bytes per pixel with alpha last: pixel 2 reads byte 2 * 4 + 3 = 11, and a value of
      // 255 becomes 1.0.
      for (size_t i = 0; i < img.alpha.size(); ++i) img.alpha[i] = data[i * 4 + 3] / 255.0f;
      return img;
    });
  }
} install_profile_image_loader;
}  // namespace

}  // namespace game
