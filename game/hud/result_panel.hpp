#pragma once
// The end-of-battle screen of duels and team battles: it dims the arena,
// shows the winner's portrait and the result text (with "无人生还" beneath
// when nobody survived), plays the result sound and offers one button back
// to the start screen. Lives in the stage's heads-up layer
// (`HudLayer/ResultPanel`); the battle controller hides it during the battle
// and shows it once the battle has been resolved.
#include <memory>
#include <string>

#include "engine/audio/audio_player.hpp"
#include "engine/core/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/battle/battle_controller.hpp"
#include "game/battle/result_texts.hpp"

namespace game {

class ActorBody;

class ResultPanel : public engine::Control, public ResultDisplay {
 public:
  static constexpr const char* DRAW_TEXT = result_texts::DRAW;
  static constexpr const char* WINNER_FORMAT = result_texts::PLAYER_WINS_FORMAT;
  static constexpr const char* NO_SURVIVORS_TEXT = result_texts::NO_SURVIVORS;
  static constexpr const char* BACK_TEXT = "返回主菜单";
  static constexpr const char* RESULT_SOUND = "assets/battle/sfx/result";
  static constexpr float NO_SURVIVORS_DROP = 135.0f;
  static constexpr float NO_SURVIVORS_HEIGHT = 40.0f;
  static constexpr double BACKGROUND_FADE_SECONDS = 0.25;
  static constexpr double POP_SECONDS = 0.6;
  static constexpr double BUTTON_FADE_SECONDS = 0.3;
  static constexpr double START_SCALE = 0.1;

  // A bare panel; make_result_panel() gives the one with its layout.
  explicit ResultPanel(engine::StringName name = "ResultPanel");

  void show_result_info(ActorBody* winner, const FighterInfo& winner_info, const std::string& text_override,
                        bool no_survivors) override;
  void show_result(ActorBody* winner = nullptr, const std::string& text_override = {}, bool no_survivors = false) {
    show_result_info(winner, FighterInfo{}, text_override, no_survivors);
  }
  void hide_panel() override;

  // What the back button does: normal speed, a duel of default fighters
  // next, and the start screen.
  void go_back_to_menu();

  bool has_pending_show() const { return pending_.has_value(); }
  engine::Label* get_no_survivors_label() const { return no_survivors_label_.get(); }

  // The name a fighter goes by on the panel: its record's display name, else
  // its id; empty without a record.
  static std::string fighter_name(const ActorBody* actor);

  void _ready() override;

 private:
  struct PendingShow {
    engine::Weak<ActorBody> winner;
    FighterInfo winner_info;
    std::string text_override;
    bool no_survivors = false;
  };
  void fill(ActorBody* winner, const FighterInfo& winner_info, const std::string& text_override, bool no_survivors);
  void show_no_survivors(bool no_survivors);
  void reset_intro();
  void run_intro();
  engine::CanvasItem* background() const;
  engine::TextureRect* portrait() const;
  engine::Label* winner_label() const;
  engine::Button* back_button() const;

  bool ready_ = false;
  std::optional<PendingShow> pending_;
  engine::Weak<engine::Tween> intro_;
  engine::Weak<engine::Label> no_survivors_label_;
};

// The panel with its layout: Background, WinnerPortrait, WinnerLabel,
// BtnBackToMenu and ResultSound.
std::unique_ptr<ResultPanel> make_result_panel();

}  // namespace game
