#pragma once
// A fighter's HP bar: a plus-shaped gauge floating above the body that
// empties from the top like a vessel, the hit points across it and the
// fighter's player or team label above. Built from the scene
// "scenes/ui/hp_bar" by the fighter body, which attaches it under its
// HpBarAnchor and binds it with initialize().
//
// It follows the physics body (not the presented position) every frame,
// upright, and draws at the absolute drawing order 100, above the fighters.
// The mode and team colours are read from BattleSetup at every redraw.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/node2d.hpp"
#include "engine/ui/widgets.hpp"
#include "game/fighter/actor_body.hpp"

namespace game {

class HealthController;

class HpBar : public engine::Node2D, public HealthBarView {
 public:
  static constexpr const char* SCENE = "scenes/ui/hp_bar";
  static constexpr float CROSS_WIDTH = 84.0f;
  static constexpr float CROSS_HEIGHT = 84.0f;
  static constexpr float CROSS_THICKNESS = 26.0f;
  static constexpr float OUTLINE_WIDTH = 1.5f;
  static constexpr float TEAM_OUTLINE_WIDTH = 3.5f;
  static constexpr float SHADOW_MARGIN = 2.0f;
  static constexpr float PLAYER_LABEL_GAP = 34.0f;
  static constexpr float IMAGE_GAP = 14.0f;
  static constexpr double LOW_HP_THRESHOLD = 0.5;
  static constexpr double DEFAULT_VERTICAL_OFFSET = -90.0;
  static constexpr int Z_INDEX = 100;

  static constexpr engine::Color COLOR_FILL{1.0f, 1.0f, 1.0f};
  static constexpr engine::Color COLOR_LOW{0.925f, 0.102f, 0.129f};
  static constexpr engine::Color COLOR_BG{0.196f, 0.208f, 0.212f, 0.92f};
  static constexpr engine::Color COLOR_OUTLINE{0.08f, 0.08f, 0.08f, 0.95f};
  static constexpr engine::Color COLOR_TEXT{0.616f, 0.616f, 0.616f};
  static constexpr engine::Color COLOR_SHADOW{0.0f, 0.0f, 0.0f, 0.85f};
  static constexpr int HP_FONT_SIZE = 20;
  static constexpr int HP_OUTLINE_SIZE = 4;
  static constexpr int PLAYER_FONT_SIZE = 22;
  static constexpr int PLAYER_OUTLINE_SIZE = 5;

  // Player colour by player index (clamped to 0..9), used outside team modes.
  static engine::Color player_color(int player_index);

  HpBar();

  // Binds the bar to a fighter's health and places it above the fighter.
  void initialize(HealthController* health) override;

  double get_ratio() const { return ratio_; }
  double get_vertical_offset() const { return vertical_offset_; }
  engine::Label* get_hp_label() const { return hp_label_; }
  engine::Label* get_player_label() const { return player_label_; }

  // One layer of the gauge in one colour, in the bar's coordinates: a
  // vertical and a horizontal arm (the latter may be empty).
  struct Piece {
    engine::Rect2 vertical;
    engine::Rect2 horizontal;
    engine::Color color;
  };
  // What the gauge draws now, in drawing order: shadow (team modes),
  // outline, background, fill.
  std::vector<Piece> gauge_pieces() const;

  // A label given after the fighter was built (a wheel battle's) shows once it enters the field.
  void _ready() override { refresh_labels(); }
  void _process(double delta) override;
  void _draw(engine::Canvas& canvas) override;

 private:
  void on_hp_changed(double current, double max);
  void refresh_labels();
  void follow_body();
  bool walk_to_body(const ActorBody* b, engine::Transform2D& parent, engine::Vec2& at) const;
  ActorBody* body() const;
  bool is_team_mode() const;
  int team_id() const;

  engine::Weak<HealthController> health_;
  double ratio_ = 1.0;
  double current_hp_ = 0.0;
  double max_hp_ = 0.0;
  double vertical_offset_ = DEFAULT_VERTICAL_OFFSET;
  engine::Label* hp_label_ = nullptr;
  engine::Label* player_label_ = nullptr;
  // What the last follow was made from and what it set.
  bool followed_ = false;
  engine::Transform2D followed_parent_;
  engine::Vec2 followed_at_;
  double followed_offset_ = 0.0;
  engine::Vec2 followed_position_;
  double followed_rotation_ = 0.0;
};

}  // namespace game
