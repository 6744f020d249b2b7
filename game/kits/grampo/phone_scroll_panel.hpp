#pragma once
// What the old man's scroll shows: the panel under him (the roll, then the
// video he landed on) and the burst of rings and sparks at a pick. Drawn only.
#include <string>

#include "engine/core/node2d.hpp"
#include "engine/core/object.hpp"
#include "engine/render/label2d.hpp"

namespace game {

class PhoneScrollPanel : public engine::Node2D {
 public:
  static constexpr float WIDTH = 190.0f;
  static constexpr float HEIGHT = 46.0f;
  static constexpr float BELOW_IMAGE = 8.0f;
  static constexpr int Z_INDEX = 52;
  static inline const engine::Color IDLE_COLOR{0.36f, 0.86f, 1.0f};
  static inline const engine::Color TEXT_COLOR{0.96f, 0.97f, 0.94f};

  struct View {
    bool visible = false;
    bool scrolling = false;
    double half_height = 0.0;
    std::string title;
    engine::Color title_color = TEXT_COLOR;
    std::string roll_text;
    engine::Color accent = IDLE_COLOR;
    double pulse = 0.0;  // 0..1
  };

  explicit PhoneScrollPanel(engine::StringName name = "PhoneScrollPanel");

  void show(const View& view);
  engine::Label2D* get_title() const { return title_.get(); }
  engine::Label2D* get_roll_line() const { return roll_.get(); }

  void _draw(engine::Canvas& canvas) override;

 private:
  engine::Weak<engine::Label2D> title_;
  engine::Weak<engine::Label2D> roll_;
  engine::Color border_ = IDLE_COLOR;
};

namespace phone_scroll_fx {
// Three widening rings and twelve sparks in the video's colour, under `vfx_root`; they remove themselves.
void spawn_pick_burst(engine::Node2D* vfx_root, engine::Color color);
}  // namespace phone_scroll_fx

}  // namespace game
