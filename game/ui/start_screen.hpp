#pragma once
// The start screen, the hub every way out of a battle leads back to: the
// game's title and one button that starts a duel of two default fighters.
// A stand-in until the full menus arrive.
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"

namespace game {

class StartScreen : public engine::Control {
 public:
  static constexpr const char* SCENE = "scenes/ui/start_screen";
  static constexpr const char* TITLE = "漫画大乱斗";
  static constexpr const char* START_DUEL_TEXT = "开始对战";

  StartScreen();

  engine::Button* get_start_button() const { return start_button_; }
  // What the button does: a duel of two default fighters, through the scene cache.
  void start_duel();

  void _ready() override;

 private:
  engine::Button* start_button_ = nullptr;
};

}  // namespace game
