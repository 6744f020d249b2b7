#pragma once
// The result table at the end of a wheel battle: a banner with the winning
// side, one row per fighter of both rosters (damage dealt, kills, final
// state), a victory sound, and two ways on: a rematch with the same rosters
// or the start screen. The stage creates it hidden on its heads-up layer
// and shows it once the match is decided. All controls are built when it
// becomes ready; a show asked for earlier waits for that.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/battle/wheel_fighter_record.hpp"

namespace game {

class WheelResultPanel : public engine::Control {
 public:
  static constexpr const char* SCENE = "scenes/ui/wheel_result_panel";
  static constexpr const char* WHEEL_STAGE_SCENE = "scenes/battle/wheel_battle_stage";
  static constexpr const char* START_SCREEN_SCENE = "scenes/ui/start_screen";
  static constexpr const char* VICTORY_SOUND = "assets/ui/sfx/result_victory";
  static constexpr const char* BANNER_FORMAT = "🎉 【%s】获得最终胜利！ 🎉";
  static constexpr const char* REMATCH_TEXT = "重新对决";
  static constexpr const char* MENU_TEXT = "返回菜单";
  static constexpr double BACKDROP_OPACITY = 0.88;
  static constexpr engine::Vec2 BOX_SIZE{760.0f, 520.0f};
  static constexpr float BOX_TOP = 100.0f;
  static constexpr float BOX_START_TOP = -540.0f;
  static constexpr double BACKDROP_FADE_SECONDS = 0.35;
  static constexpr double BOX_DROP_SECONDS = 0.75;

  explicit WheelResultPanel(engine::StringName name = "WheelResultPanel");

  // Before the panel is ready this only remembers the result.
  void show_result(const std::string& winner_name, const std::vector<WheelFighterRecord>& stats);
  void hide_panel();

  void rematch();
  void back_to_menu();

  bool has_pending_show() const { return pending_.has_value(); }
  engine::Label* banner() const { return banner_.get(); }
  // The header row first, then its separator, then one row per record.
  engine::VBoxContainer* table() const { return table_.get(); }
  engine::Control* box() const { return box_.get(); }
  engine::ColorRect* backdrop() const { return backdrop_.get(); }
  engine::Button* rematch_button() const { return rematch_button_.get(); }
  engine::Button* menu_button() const { return menu_button_.get(); }
  engine::AudioPlayer* victory_player() const { return victory_player_.get(); }
  float box_top() const;

  void _ready() override;

 private:
  struct PendingShow {
    std::string winner_name;
    std::vector<WheelFighterRecord> stats;
  };
  void build();
  void apply_result(const std::string& winner_name, const std::vector<WheelFighterRecord>& stats);
  void add_row(const WheelFighterRecord& record);
  void set_box_top(float top);
  void play_curtain_call_animation();

  bool ready_ = false;
  std::optional<PendingShow> pending_;
  engine::Weak<engine::Tween> animation_;
  engine::Weak<engine::ColorRect> backdrop_;
  engine::Weak<engine::Control> box_;
  engine::Weak<engine::Label> banner_;
  engine::Weak<engine::VBoxContainer> table_;
  engine::Weak<engine::Button> rematch_button_;
  engine::Weak<engine::Button> menu_button_;
  engine::Weak<engine::AudioPlayer> victory_player_;
};

// The panel's scene: the bare full-screen root.
std::unique_ptr<WheelResultPanel> make_wheel_result_panel();

}  // namespace game
