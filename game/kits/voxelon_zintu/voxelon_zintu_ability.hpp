#pragma once
// The video reposter: one ability on the fighter the data builds (the mother)
// and on every follower split off it. The mother never attacks: it finishes a
// video every few seconds and tosses it onto the floor. Followers collect the
// videos, pass them on when two of them touch, and throw every video they hold
// at the nearest enemy in range. An enemy hit that a mother or follower
// survives splits off a new follower of its team.
#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/task.hpp"
#include "game/fighter/base_ability.hpp"
#include "game/fighter/wheel_round_hooks.hpp"

namespace engine {
class Label2D;
class Node2D;
}  // namespace engine

namespace game {

class VoxelonZintuVideoPickup;

class VoxelonZintuAbility : public BaseAbility, public SplitMotherQuery {
 public:
  static constexpr const char* NODE_NAME = "VoxelonZintuAbility";
  static constexpr const char* ACTOR_ID = "voxelon_zintu";
  static constexpr const char* ATTACK_ACTION = "voxelon_zintu_attack";
  static constexpr const char* DAMAGE_TAG = "voxelon_zintu_video_projectile";
  static constexpr const char* GROUND_ROOT = "GroundItemRoot";
  static constexpr const char* PICKUP_SCENE = "scenes/pickups/voxelon_zintu_video_pickup";
  // Videos of one mother lying on the floor at once: they have no lifetime, and
  // with nobody to collect them they would pile up without end; the oldest goes.
  static constexpr std::size_t MAX_LYING_VIDEOS = 64;
  static constexpr const char* PROJECTILE_SCENE = "scenes/projectiles/voxelon_zintu_video_projectile";
  static constexpr const char* AUDIO_PRODUCE = "zintu_video_produce";
  static constexpr const char* AUDIO_PICKUP = "zintu_video_pickup";
  static constexpr const char* AUDIO_ATTACK = "zintu_video_attack";
  static constexpr const char* AUDIO_THROW = "zintu_video_throw";
  static constexpr const char* AUDIO_HIT = "zintu_video_hit";
  static constexpr const char* TEXT_SHARE = "视频不错，搬了";
  static constexpr const char* TEXT_SHARE_BACK = "你的也不错，我也搬";
  static constexpr int VIDEO_IMAGE_COUNT = 6;
  static constexpr double HALF_HEIGHT_DEFAULT = 60.0;
  // Every surviving enemy hit adds a follower, so a long melee would double the
  // population every few seconds; past this many living followers of one
  // mother's line a hit splits no more (measured to keep an 8x10 melee in budget).
  static constexpr int MAX_LIVING_FOLLOWERS = 4;

  VoxelonZintuAbility() : BaseAbility(NODE_NAME) {}

  double produce_duration = 3.0;
  double pickup_throw_distance = 110.0;
  double pickup_throw_height = 74.0;
  double follower_scale = 0.82;
  double attack_cooldown = 2.0;
  double attack_range = 760.0;
  double video_projectile_damage = 10.0;
  double video_projectile_speed = 780.0;
  double multi_throw_interval = 0.08;
  double split_cooldown = 3.0;
  double split_hp_ratio = 0.7;
  double split_spawn_distance = 86.0;
  double split_spawn_jitter = 18.0;
  double split_push_speed = 260.0;
  int attack_action_priority = 22;

  ARENA_TUNABLES(VoxelonZintuAbility, BaseAbility, ARENA_FIELD(produce_duration), ARENA_FIELD(pickup_throw_distance),
                 ARENA_FIELD(pickup_throw_height), ARENA_FIELD(follower_scale), ARENA_FIELD(attack_cooldown),
                 ARENA_FIELD(attack_range), ARENA_FIELD(video_projectile_damage),
                 ARENA_FIELD(video_projectile_speed), ARENA_FIELD(multi_throw_interval), ARENA_FIELD(split_cooldown),
                 ARENA_FIELD(split_hp_ratio), ARENA_FIELD(split_spawn_distance), ARENA_FIELD(split_spawn_jitter),
                 ARENA_FIELD(split_push_speed), ARENA_FIELD(attack_action_priority))

  void setup(const ActorContextPtr& p_context) override;
  void teardown() override;
  void on_battle_started() override;
  void on_battle_resolved() override;
  void on_battle_ended() override;
  void on_actor_died() override;
  void on_physics_tick(double delta) override;
  void on_body_collided(ActorBody* other, Vec2 point) override;
  void on_damage_applied(double amount, ActorBody* source, const Tags& tags) override;

  bool is_mother() const override { return mother_; }
  void set_as_follower();
  void arm_split_cooldown(double duration = -1.0);
  bool try_pickup_video(const std::string& video_id, int texture_index, VoxelonZintuVideoPickup* pickup);
  std::map<std::string, int> get_video_ids() const { return videos_; }
  bool receive_video_ids(const std::map<std::string, int>& source);
  void show_share_feedback(const std::string& text = TEXT_SHARE);

  engine::Label2D* get_follower_label() const { return follower_label_.get(); }
  // The follower made by the last split (nullptr when gone).
  ActorBody* get_last_follower() const { return last_follower_.get(); }
  // Living followers of this fighter's line (same id, team and player).
  int count_living_followers() const;
  // One video's image, by index 0..5.
  static std::string video_image(int index);

 private:
  bool can_act() const;
  void produce_video();
  void toss_ground_video(const std::string& id, int index);
  engine::Node* ground_layer();
  void follower_attack(double delta);
  ActorBody* find_target() const;
  engine::Task throw_sequence(int seq, engine::Weak<ActorBody> target, std::vector<std::pair<std::string, int>> list);
  void launch_video(ActorBody* target, const std::string& id, int index);
  ActorBody* make_clone();
  void split(double hp);
  void show_split_effects(ActorBody* clone);
  void apply_role_look();
  void refresh_panels();
  void ensure_aura();
  void remove_aura();
  void remove_panels();
  void spawn_collect_sparks(ActorBody* on);
  void popup(ActorBody* on, const std::string& text, Color color, int size, Vec2 offset);
  double image_half_height() const;

  double half_height_ = HALF_HEIGHT_DEFAULT;
  bool mother_ = true;
  bool splitting_ = false;
  bool first_throw_done_ = false;
  double split_cooldown_remaining_ = 0.0;
  double production_timer_ = 0.0;
  double attack_cooldown_remaining_ = 0.0;
  int attack_sequence_ = 0;
  std::map<std::string, int> videos_;
  std::map<engine::ObjectId, int> contact_counts_;
  // This mother's videos on the floor, oldest first.
  std::deque<engine::Weak<VoxelonZintuVideoPickup>> lying_videos_;
  // Drawn nodes, not UI controls: the arena holds hundreds of these panels and
  // controls re-run the whole tree's layout whenever one changes.
  engine::Weak<engine::Node2D> mother_panel_;
  engine::Weak<engine::Node2D> mother_bar_;
  engine::Weak<engine::Node2D> follower_panel_;
  engine::Weak<engine::Label2D> follower_label_;
  int shown_count_ = -1;
  engine::Weak<engine::Node2D> aura_;
  engine::Weak<ActorBody> last_follower_;
};

}  // namespace game
