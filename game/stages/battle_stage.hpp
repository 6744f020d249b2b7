#pragma once
// The scene in which duels and team battles are fought
// (`scenes/battle/battle_stage`). When it enters the tree it builds the arena
// for the mode of the battle setup, places the walls, the camera and the
// watermark, wires the battle services together, creates one fighter per
// spawn entry and, one frame later, starts the battle. While the battle runs
// it executes fighters that escaped the arena (once per second of game time);
// Escape, the cancel action or the "返回" button lead back to the start screen,
// and leaving the tree tears the battle down. The 9:16 portrait presentation
// (a debug option for filming) follows the fighters with the camera and puts
// captions above and below the arena.
//
// Kits read the arena as a `PlayableArena`: the arena inside its border, known
// from the arena's configuration on (before any fighter exists, never changed).
#include <string>
#include <vector>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/ui/button.hpp"
#include "game/battle/actor_registry.hpp"
#include "game/battle/collision_router.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/stages/stage_parts.hpp"

namespace game {

class ActorBody;
class CombatController;

// The optional debug module `scripts/debug/debug_battle_installer` (development builds).
class DebugBattleInstaller : public engine::Node {
 public:
  using engine::Node::Node;
  virtual void install(engine::Node2D* stage, ActorRegistry* registry, engine::Node2D* arena_root,
                       engine::Node2D* projectile_root) = 0;
};

class BattleStage : public engine::Node2D, public PlayableArena {
 public:
  static constexpr const char* SCENE = "scenes/battle/battle_stage";
  static constexpr const char* START_SCREEN_SCENE = "scenes/ui/start_screen";
  static constexpr const char* DEBUG_BATTLE_INSTALLER_PATH = "scripts/debug/debug_battle_installer";
  static constexpr const char* WATERMARK_TEXTURE = "assets/battle/arena_watermark";

  static constexpr engine::Vec2 ARENA_CENTER{640.0f, 360.0f};
  static constexpr double DUEL_ARENA_BORDER_WIDTH = 16.0;
  static constexpr double MULTIPLAYER_ARENA_BORDER_WIDTH = 16.0;
  static constexpr const char* ARENA_BACKGROUND_COLOR = "#159bce";
  static constexpr double BACKGROUND_DRAW_PADDING = 256.0;
  static constexpr double DUEL_WATERMARK_SCALE = 0.25;
  static constexpr double MULTIPLAYER_WATERMARK_SCALE = 0.3;
  static constexpr double DUEL_SPAWN_OFFSET = 250.0;
  static constexpr double SPAWN_EDGE_MARGIN = 110.0;
  static constexpr double TEAM_SPAWN_RADIUS_FACTOR = 0.34;
  static constexpr double TEAM_MEMBER_SPREAD_RADIUS = 74.0;
  static constexpr engine::Vec2 DUEL_VIEWPORT_SIZE{1280.0f, 720.0f};
  static constexpr engine::Vec2 MULTIPLAYER_VIEWPORT_SIZE{1280.0f, 720.0f};
  static constexpr engine::Vec2 NINE_BY_SIXTEEN_VIEWPORT_SIZE{720.0f, 1280.0f};

  static constexpr double OUT_OF_BOUNDS_CHECK_INTERVAL = 1.0;
  static constexpr double SAFE_BOUNDS_MARGIN_FACTOR = 1.5;  // of the border width: 24 px
  static constexpr double EXECUTION_EXTRA_DAMAGE = 9999.0;
  static constexpr engine::Vec2 NORMAL_WINDOW_SIZE{1280.0f, 720.0f};
  static constexpr engine::Vec2 NINE_BY_SIXTEEN_WINDOW_SIZE{720.0f, 1280.0f};
  static constexpr double DUEL_CAMERA_FIXED_ZOOM = 0.92;
  static constexpr engine::Vec2 PORTRAIT_CAMERA_HALF_RANGE{190.0f, 100.0f};
  static constexpr double PORTRAIT_CAMERA_FOLLOW_RATE = 8.0;

  BattleStage();

  // Spawn points (pure, so they can be checked against the worked numbers).
  // Duel: P1 (team 0) left of the centre, anyone else right of it; 250 away
  // unless the arena is too narrow, then as far as the walls let a fighter of
  // `body_radius` stand.
  static engine::Vec2 duel_spawn_point(int team_id, engine::Rect2 arena_rect, double border_width,
                                       double body_radius);
  static engine::Vec2 team_spawn_point(const SpawnEntry& entry, int team_count, engine::Rect2 arena_rect,
                                       double border_width);
  // A caption colour: hex (with or without alpha) or a colour name; `fallback` when unreadable.
  static engine::Color parse_caption_color(const std::string& text, engine::Color fallback);

  // Starts the way back to the start screen (once).
  void return_to_start_screen();

  bool is_multiplayer_mode() const { return is_multiplayer_mode_; }
  bool is_9by16_mode() const { return is_9by16_mode_; }
  engine::Rect2 get_arena_rect() const { return arena_rect_; }
  // Arena rectangle grown by 1.5 border widths: where fighters may be.
  engine::Rect2 get_safe_bounds() const;
  std::optional<engine::Rect2> playable_arena_rect() const override;
  engine::Camera2D* get_battle_camera() const { return battle_camera_; }
  engine::Button* get_return_button() const { return return_button_; }

  ActorRegistry* get_registry() const;
  CombatController* get_combat() const;
  BattleController* get_battle() const;
  engine::Node2D* get_projectile_root() const;
  engine::Node2D* get_arena_root() const;
  engine::CanvasLayer* get_hud_layer() const;

  // A fighter found beyond the safe bounds, just before it is executed (with its position).
  engine::Signal<ActorBody*, engine::Vec2> actor_escaped;

  void _ready() override;
  void _exit_tree() override;
  void _physics_process(double delta) override;
  void _unhandled_input(engine::InputEvent& event) override;
  void _draw(engine::Canvas& canvas) override;

  // Starts decoding the images and sounds of the fighters the setup holds now,
  // so they decode while the rest of the scene is built and until it enters
  // the tree. Making the fighters takes them as they are done.
  void prepare_fighters();

 private:
  void configure_arena();
  void place_walls_and_watermark();
  void create_camera();
  void create_return_button();
  void create_portrait_captions();
  void add_caption(engine::Node2D* root, const std::string& text, engine::Vec2 centre, int font_size,
                   engine::Color color, int outline_size, engine::Color outline_color);
  void setup_battle_services();
  void install_debug_tools();
  void spawn_actors(const std::vector<SpawnEntry>& entries);
  void watch_out_of_bounds(double delta);
  void portrait_camera_step(double delta);
  void shape_window(engine::Vec2 size);
  void restore_window();
  engine::Task warm_start_screen();
  engine::Task start_after_first_frame();

  bool is_multiplayer_mode_ = false;
  bool is_9by16_mode_ = false;
  engine::Vec2 arena_size_{750.0f, 750.0f};
  double arena_border_width_ = DUEL_ARENA_BORDER_WIDTH;
  bool arena_configured_ = false;
  engine::Rect2 arena_rect_{ARENA_CENTER - engine::Vec2(375.0f, 375.0f), engine::Vec2(750.0f, 750.0f)};
  engine::Camera2D* battle_camera_ = nullptr;
  engine::Button* return_button_ = nullptr;
  bool returning_to_start_ = false;
  bool window_reshaped_ = false;
  double out_of_bounds_timer_ = 0.0;
  engine::Weak<ActorRegistry> registry_;
  engine::Weak<BattleController> battle_;
  // What prepare_fighters started, and for which fighters; let go of once they are made.
  std::vector<ConstActorDefinitionPtr> prepared_for_;
  std::unique_ptr<FighterPreparation> prepared_;
};

// Builds the stage scene with its fixed nodes (the start sequence runs when it enters the tree).
std::unique_ptr<BattleStage> make_battle_stage_scene();

}  // namespace game
