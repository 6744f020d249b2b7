#pragma once
// The wheel battle (`scenes/battle/wheel_battle_stage`): a gauntlet between
// the two ordered rosters of the battle setup, one fighter of each side on
// the field at a time. Every round opens with a 4 s countdown; the round ends
// when a side has no registered body alive; the survivor stays, is healed by
// 30 % of its maximum over a 2 s intermission, and the beaten side's next
// fighter enters. When a side has nobody left the result panel shows both
// rosters' records.
//
// The battle controller runs with its wheel flag (kill effects, no end of
// battle): this stage decides rounds from the registry's deaths and credits
// damage from the combat gate's announcements. Its arena is fixed (the map
// settings do not apply), it puts escaped fighters back inside instead of
// executing them, and between rounds it clears the field of the beaten side,
// of split followers and of every projectile. The score board stands in the
// world to the right of the arena.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/canvas_layer.hpp"
#include "engine/core/node2d.hpp"
#include "engine/core/task.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/render/label2d.hpp"
#include "engine/ui/button.hpp"
#include "game/fighter/battle_view.hpp"
#include "game/stages/stage_parts.hpp"
#include "game/battle/wheel_fighter_record.hpp"
#include "game/stages/wheel_score_board.hpp"

namespace game {

class ActorBody;
class WheelResultPanel;

class WheelBattleStage : public engine::Node2D, public PlayableArena {
 public:
  static constexpr const char* SCENE = "scenes/battle/wheel_battle_stage";
  static constexpr const char* START_SCREEN_SCENE = "scenes/ui/start_screen";
  static constexpr const char* WATERMARK_TEXTURE = "assets/battle/arena_watermark";
  static constexpr const char* COUNTDOWN_SOUND = "assets/ui/sfx/wheel_countdown";
  static constexpr const char* DEFAULT_TEAM_NAMES[2] = {"碰碰队", "乱斗队"};

  static constexpr engine::Vec2 ARENA_SIZE{750.0f, 750.0f};
  static constexpr engine::Vec2 ARENA_CENTER{490.0f, 360.0f};
  static constexpr engine::Rect2 ARENA_RECT{115.0f, -15.0f, 750.0f, 750.0f};
  static constexpr double ARENA_BORDER_WIDTH = 16.0;
  static constexpr double CAMERA_ZOOM = 0.92;
  static constexpr double SPAWN_EDGE_MARGIN = 100.0;
  static constexpr double COUNTDOWN_DURATION = 4.0;
  static constexpr double INTERMISSION_DURATION = 2.0;
  static constexpr double INTERMISSION_HEAL_FRACTION = 0.3;
  static constexpr double FINISH_DELAY = 1.5;  // game seconds before the result panel
  static constexpr engine::Vec2 VIEW_SIZE{1280.0f, 720.0f};
  static constexpr float BACKGROUND_EXTRA = 500.0f;
  static constexpr const char* ARENA_BACKGROUND_COLOR = "#159bce";
  static constexpr double WATERMARK_SCALE = 0.25;
  static constexpr engine::Vec2 FIRST_POSITIONS[2] = {{290.0f, 360.0f}, {690.0f, 360.0f}};
  // Where a side's fighter keeps away from when both sides bring a new one.
  static constexpr engine::Vec2 FRESH_ROUND_AVOID[2] = {{270.0f, 360.0f}, {710.0f, 360.0f}};
  static constexpr double SAFE_SPAWN_DISTANCE = 250.0;
  static constexpr int SAFE_SPAWN_TRIES = 12;

  // The rescue: a centre outside the check rectangle is put back at the nearest point of the safe one.
  static constexpr double OUT_OF_BOUNDS_CHECK_INTERVAL = 1.0;
  static constexpr engine::Rect2 RESCUE_CHECK_RECT{155.0f, 25.0f, 670.0f, 670.0f};
  static constexpr engine::Rect2 RESCUE_SAFE_RECT{211.0f, 81.0f, 558.0f, 558.0f};
  static constexpr double RESCUE_SPEED = 180.0;

  enum class Phase { COUNTDOWN, FIGHTING, INTERMISSION, FINISHED };

  WheelBattleStage();

  // Where a spawn candidate is drawn: the arena inside its border, less the edge margin.
  static engine::Rect2 spawn_area();
  // Half a border further in than the duel's arena: the box of the walls' centres, less a border.
  std::optional<engine::Rect2> playable_arena_rect() const override {
    return ARENA_RECT.grow(static_cast<float>(-1.5 * ARENA_BORDER_WIDTH));
  }
  // Up to 12 random candidates; the first 250 or more from `avoid`, else the farthest (the earlier on a tie).
  static engine::Vec2 calculate_safe_spawn_pos(engine::Vec2 avoid);
  // Outside the check rectangle: the nearest point of the safe one.
  static bool needs_rescue(engine::Vec2 position);
  static engine::Vec2 rescue_position(engine::Vec2 position);

  Phase get_phase() const { return phase_; }
  double get_intermission_left() const { return intermission_left_; }
  const std::string& team_name(int side) const { return team_names_[side]; }
  const std::vector<std::string>& team_actor_paths(int side) const { return team_actor_paths_[side]; }
  int active_index(int side) const { return active_indexes_[side]; }
  int team_score(int side) const { return team_scores_[side]; }
  ActorBody* active_actor(int side) const { return active_actors_[side].get(); }
  const std::vector<WheelFighterRecord>& character_stats(int side) const { return character_stats_[side]; }
  std::vector<WheelFighterRecord>& character_stats(int side) { return character_stats_[side]; }
  // Once the match is decided: the winning side and the records handed to the panel.
  int winner_side() const { return winner_side_; }
  const std::string& winner_name() const { return winner_name_; }
  const std::vector<WheelFighterRecord>& final_stats() const { return final_stats_; }

  stage_parts::Services services() const { return stage_parts::find_services(this); }
  engine::Camera2D* get_battle_camera() const { return camera_.get(); }
  engine::Label2D* get_countdown_label() const { return countdown_label_.get(); }
  engine::AudioPlayer* get_countdown_player() const { return countdown_player_.get(); }
  WheelScoreBoard* get_score_board() const { return score_board_.get(); }
  WheelResultPanel* get_result_panel() const { return result_panel_.get(); }
  engine::Button* get_return_button() const { return return_button_.get(); }
  engine::CanvasLayer* get_hud_layer() const { return get_node_as<engine::CanvasLayer>("HudLayer"); }

  // "返回": normal speed, a duel of default fighters next, the start screen.
  void return_to_start_screen();

  // Round cleanup, the rescue pass and the board refreshes (the stage calls them itself).
  void _clean_up_round_objects();
  void _check_and_teleport_out_of_bounds_actors();
  void _update_score_display();
  void _update_embedded_right_panel();

  // A fighter the rescue put back (with the position it was found at).
  engine::Signal<ActorBody*, engine::Vec2> actor_rescued;
  // A round was decided: the winning side, or -1 for a double KO.
  engine::Signal<int> round_ended;
  // The match was decided; the result panel follows after FINISH_DELAY.
  engine::Signal<int> match_finished;

  void _ready() override;
  void _process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  void read_team_configs();
  void place_arena();
  void create_countdown();
  void connect_battle();
  void spawn_team_member(int side, int index, engine::Vec2 position);
  void hold_fighters(bool on);
  void start_countdown();
  void update_countdown(double delta);
  void start_intermission();
  void update_intermission(double delta);
  void advance_next_round();
  void finish_match(int side);
  void finish_on_score();
  // After a cleanup: a side whose fighter is dead or gone is recorded beaten;
  // a side that needs a fighter and has none left ends the match.
  bool finish_if_a_side_is_out();
  bool needs_fighter(int side) const;
  bool has_next_fighter(int side) const;
  ActorBody* survivor() const;
  void on_actor_died(ActorBody* actor);
  void on_damage_dealt(ActorBody* source, ActorBody* target, double amount);
  void mark_beaten(int side);
  engine::Task show_result_later();

  std::array<std::string, 2> team_names_{DEFAULT_TEAM_NAMES[0], DEFAULT_TEAM_NAMES[1]};
  std::array<std::vector<std::string>, 2> team_actor_paths_;
  std::array<int, 2> active_indexes_{0, 0};
  std::array<int, 2> team_scores_{0, 0};
  std::array<engine::Weak<ActorBody>, 2> active_actors_;
  std::array<std::vector<WheelFighterRecord>, 2> character_stats_;
  Phase phase_ = Phase::COUNTDOWN;
  double countdown_left_ = 0.0;
  double intermission_left_ = 0.0;
  double out_of_bounds_timer_ = 0.0;
  int winner_side_ = -1;
  std::string winner_name_;
  std::vector<WheelFighterRecord> final_stats_;
  bool returning_ = false;

  engine::Weak<engine::Camera2D> camera_;
  engine::Weak<engine::Label2D> countdown_label_;
  engine::Weak<engine::AudioPlayer> countdown_player_;
  engine::Weak<WheelScoreBoard> score_board_;
  engine::Weak<WheelResultPanel> result_panel_;
  engine::Weak<engine::Button> return_button_;
};

// The stage scene with its named nodes (the match starts when it enters the tree).
std::unique_ptr<WheelBattleStage> make_wheel_battle_stage_scene();

}  // namespace game
