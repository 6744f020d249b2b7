#pragma once
// A fighter in the arena: a rigid body with child containers for controllers,
// abilities, statuses, presentation and audio. It does no fighting itself: it
// builds itself from a runtime definition and drives its controllers in a
// fixed order every physics step.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/animated_sprite2d.hpp"
#include "game/fighter/actor_context.hpp"
#include "game/fighter/actor_definition.hpp"
#include "game/fighter/health_controller.hpp"

namespace engine {
class AudioStream;
}

namespace game {

class ActorController;
class AbilityController;
class StatusController;
class FighterRoster;
class DamageGate;
class BattleState;
struct BodyStepState;

// Something that shows a fighter's health (the HP bar scene builds one).
class HealthBarView {
 public:
  virtual ~HealthBarView() = default;
  virtual void initialize(class HealthController* health) = 0;
};

class ActorBody : public engine::RigidBody2D {
 public:
  static constexpr const char* HP_BAR_SCENE = "scenes/ui/hp_bar";
  static constexpr const char* SCENE = "scenes/actors/actor_body";
  static constexpr double FOOTSTEP_COOLDOWN = 0.08;
  static constexpr int MAX_CONTACTS = 8;
  // Fighters collide with each other and with the arena walls.
  static constexpr std::uint32_t COLLISION_LAYER = 1u << 1;
  static constexpr std::uint32_t COLLISION_MASK = (1u << 0) | (1u << 1);

  ActorBody();
  ~ActorBody() override;

  StringName actor_id;
  int player_index = -1;
  int team_id = -1;
  std::string battle_label_override;
  ActorDefinitionPtr definition;
  ActorContextPtr context;

  // Builds the fighter from its runtime definition (before it enters the tree).
  void initialize(const ActorDefinitionPtr& definition, int player_index, int team_id, FighterRoster* registry,
                  DamageGate* combat, BattleState* battle, engine::Node2D* projectile_root = nullptr);
  bool is_initialized() const { return initialized_; }
  void set_initialized(bool on) { initialized_ = on; }

  // Keeps a sound or image its kit preloads for as long as the fighter lives:
  // the caches drop what nothing holds when they are pruned (five seconds into
  // a battle too), and a dropped one would decode again mid-battle.
  void keep_loaded(std::shared_ptr<engine::AudioStream> sound);
  void keep_loaded(std::shared_ptr<engine::Texture> image);

  ActorController* get_controller(StringName controller_name) const;
  template <typename T>
  T* controller(StringName controller_name) const {
    return dynamic_cast<T*>(get_controller(controller_name));
  }
  // The controller of a kind under its own node name (`controller<HealthController>()`);
  // cast once per change of the controllers, since every tick asks for several.
  // The usual case (list current, kind already cast) answers inline.
  template <typename T>
  T* controller() const {
    if constexpr (std::is_same_v<T, HealthController>) {
      // The list keeps its health controller cast (the one of that name, as any
      // kind's): everyone reads everyone's hit points, so no slot is read for it.
      if (!controllers_current()) refresh_controllers();
      return cached_health_;
    }
    const std::size_t slot = kind_slot<T>();
    if (controllers_current() && slot < typed_cache_.size())
      if (const TypedSlot& entry = typed_cache_[slot]; entry.known) return static_cast<T*>(entry.controller);
    return controller_cast<T>(slot);
  }
  // The direct child of that name (as get_child_by_name), remembered until the
  // fighter's children change: its containers are asked for on every tick.
  engine::Node* child_container(StringName name) const;
  AbilityController* get_ability_controller() const;
  StatusController* get_status_controller() const;
  // Alive only with a HealthController that reports alive. Everyone asks this
  // of everyone, many times a step: an answer kept since the last death or
  // set-up, with the controllers unchanged, is given inline.
  bool is_alive() const {
    if (controllers_current() && (cached_life_ >> 1) == HealthController::life_epoch()) return (cached_life_ & 1) != 0;
    return read_life();
  }
  // Has a HealthController, and it reports dead.
  bool has_died() const { return !is_alive() && cached_health_; }
  bool is_out_of_bounds_exempt() const;

  // Display displacement that never moves the physics body.
  void set_presentation_offset(Vec2 offset);
  Vec2 get_presentation_offset() const { return presentation_offset_; }
  Vec2 get_presented_global_position();

  // Moves the body at once, also outside its physics step.
  void move_now(Vec2 global_position) { teleport(global_position, false); }
  // Called once at death: stop touching anything / stop moving for good.
  void disable_collision_after_death();
  void freeze_after_death() { set_freeze(true); }
  engine::CollisionShape2D* get_body_collision() const;

  // The fighter's own step (run inside its physics integration).
  void _integrate_forces(engine::PhysicsBodyState& state) override;
  virtual void run_physics_step(BodyStepState& state, double delta);
  // The velocity the fighter's last step handed to the solver.
  Vec2 get_step_velocity() const { return step_velocity_; }
  // Wall footsteps: called for each body that starts touching this one.
  void on_contact_begin(engine::Node* other);
  double footstep_cooldown() const { return footstep_cooldown_; }

  // Sprite access for the animation controller.
  static constexpr const char* SPRITE_NAME = "AnimatedSprite";
  engine::AnimatedSprite2D* get_animated_sprite();
  bool has_sprite() { return get_animated_sprite() != nullptr; }
  bool has_sprite_frames();
  bool sprite_has_animation(StringName name);
  void play_sprite_animation(StringName name, bool flip_h, Vec2 scale);
  void set_sprite_material(double flash, double purple);
  // The engine frame set of a definition's frames (images loaded once, shared
  // by the fighters that show it).
  static std::shared_ptr<engine::SpriteFrames> sprite_frames_for(const std::shared_ptr<const FrameSet>& frames);

  // Node references, resolved on demand (a kit's own fighter type may set them).
  engine::Node2D* presentation_root = nullptr;
  engine::Node2D* visual_root = nullptr;
  engine::Node2D* vfx_root = nullptr;
  engine::Node2D* hp_bar_anchor = nullptr;
  // Starts a cache line of its own (so the fighter is allocated on one).
  alignas(64) engine::Node* controller_root = nullptr;

 private:
  // What the controller list was made from, kept beside controller_root: every
  // is_alive and controller look-up reads them together, often on a fighter
  // nothing else touched this step, so one cache line serves the whole check.
  mutable const engine::Node* cached_controller_root_ = nullptr;
  mutable std::uint64_t cached_controller_version_ = 0;
  // The health controller of that list, cast once: everyone asks is_alive of everyone.
  mutable class HealthController* cached_health_ = nullptr;
  // Its answer, kept with the life epoch it was read at (epoch * 2 + alive):
  // only a death or a set-up changes it, and each moves the epoch, so until
  // then is_alive need not reach the controller's own memory.
  static constexpr std::uint64_t LIFE_UNREAD = ~std::uint64_t{0};  // an epoch never reached
  mutable std::uint64_t cached_life_ = LIFE_UNREAD;
  // One slot per controller kind asked for through controller<T>(), emptied with
  // the list; on the same line, since each step asks for several kinds.
  struct TypedSlot {
    bool known = false;
    void* controller = nullptr;
  };
  mutable std::vector<TypedSlot> typed_cache_;

 public:
  engine::Node* ability_root = nullptr;
  engine::Node* status_root = nullptr;
  engine::Node* audio_root = nullptr;
  engine::AnimatedSprite2D* animated_sprite = nullptr;

  void resolve_nodes();
  void _install_controllers();
  // Decodes every sound this fighter can play, so none decodes mid-battle.
  void preload_sounds();
  // What a fighter of this record decodes when it is made, in that order: its
  // sounds (footsteps first), and its frames then its asset folder's images
  // (resource paths, without extension), so both can be decoded ahead.
  static std::vector<std::string> sound_paths_of(const ActorDefinition& def);
  static std::vector<std::string> image_paths_of(const ActorDefinition& def);
  // Decodes every image of the fighter's asset folder (its kit's effects and
  // projectiles), held while it lives so no effect decodes mid-battle.
  void preload_images();
  void _setup_controllers();

  static bool is_wall_like(engine::Node* other);
  // Moves with every change of any fighter's own transform (the solver's
  // writes included), so a list of fighters' positions knows when to look again.
  static std::uint64_t motion_epoch() { return motion_epoch_; }
  // The value motion_epoch() took at this fighter's own last change (0 before
  // any), so such a list re-reads only the fighters that moved.
  std::uint64_t motion_stamp() const { return motion_stamp_; }
  static engine::Shape2D to_physics_shape(const struct CollisionShapeSpec& spec);

 protected:
  void on_transform_changed() override;

 private:
  static inline std::uint64_t motion_epoch_ = 0;
  std::uint64_t motion_stamp_ = 0;
  void apply_presentation_offset();
  // Asked several times per fighter per step: the usual case (its root resolved,
  // unchanged) answers inline.
  bool controllers_current() const {
    if (controller_root)
      return controller_root == cached_controller_root_ &&
             controller_root->children_version() == cached_controller_version_;
    return controllers_current_unresolved();
  }
  bool controllers_current_unresolved() const;
  void refresh_controllers() const;
  bool read_life() const;
  template <typename T>
  [[gnu::noinline]] T* controller_cast(std::size_t slot) const {
    if (!controllers_current()) refresh_controllers();
    if (slot >= typed_cache_.size()) typed_cache_.resize(slot + 1);
    TypedSlot& entry = typed_cache_[slot];
    if (!entry.known) {
      entry.known = true;
      entry.controller = dynamic_cast<T*>(get_controller(T::NODE_NAME));
    }
    return static_cast<T*>(entry.controller);
  }
  static std::size_t next_kind_slot();
  template <typename T>
  static std::size_t kind_slot() {
    static const std::size_t slot = next_kind_slot();
    return slot;
  }
  mutable std::vector<std::pair<StringName, engine::Node*>> containers_;
  mutable std::uint64_t containers_version_ = 0;
  mutable std::vector<std::pair<StringName, ActorController*>> controller_cache_;
  std::vector<std::shared_ptr<engine::Texture>> kit_images_;
  std::vector<std::shared_ptr<engine::AudioStream>> kit_sounds_;
  Vec2 presentation_offset_;
  Vec2 step_velocity_;
  bool base_captured_ = false;
  Vec2 base_presentation_, base_visual_, base_vfx_, base_hp_anchor_;
  double footstep_cooldown_ = 0.0;
  bool initialized_ = false;
  bool collision_disabled_ = false;
  bool footstep_connected_ = false;
  // The physics state of the step being run, so that what the ticks wrote
  // straight into the body (velocity, position) reaches the movement resolution.
  engine::PhysicsBodyState* live_state_ = nullptr;
  std::unique_ptr<BodyStepState> step_state_;
};

// Builds the body scene: the fighter with its containers, ready for initialize().
std::unique_ptr<ActorBody> make_actor_body_scene();

template <typename T>
T* ActorContext::controller() const {
  ActorBody* b = body.get();
  return b ? b->controller<T>() : nullptr;
}

}  // namespace game
