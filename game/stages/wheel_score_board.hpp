#pragma once
// The wheel battle's board beside the arena, in world space (it moves and
// zooms with the camera): the title, the score line and one scrolling column
// per side with a row for each roster entry, tagged by its state.
#include <array>
#include <string>
#include <vector>

#include "engine/core/node2d.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "game/battle/wheel_fighter_record.hpp"

namespace game {

class WheelScoreBoard : public engine::Node2D {
 public:
  static constexpr engine::Vec2 POSITION{880.0f, -15.0f};
  static constexpr engine::Vec2 SIZE{280.0f, 750.0f};
  static constexpr const char* TITLE = "车轮战 · 比分与对阵";

  enum class Tag { DEAD, LAST_ONE, ON_FIELD, NEXT, RESERVE };
  // A row's tag from its roster position, the side's active index and the roster length.
  static Tag tag_for(int index, int active_index, int roster_size, bool is_alive);
  static const char* tag_text(Tag tag);

  WheelScoreBoard();

  // "%s  %d : %d  %s".
  void set_score(const std::array<std::string, 2>& names, const std::array<int, 2>& scores);
  // Frees every row of both lists and builds them anew.
  void set_rows(const std::array<std::string, 2>& names, const std::array<std::vector<WheelFighterRecord>, 2>& stats,
                const std::array<int, 2>& active_indexes);

  engine::Label* score_label() const { return score_label_.get(); }
  engine::VBoxContainer* rows(int side) const { return rows_[side].get(); }
  // A row's name and tag labels (for tests and screenshots).
  static engine::Label* row_tag(engine::Node* row);

 private:
  void build();
  void add_row(engine::VBoxContainer* list, const WheelFighterRecord& record, int index, Tag tag);

  engine::Weak<engine::Label> score_label_;
  std::array<engine::Weak<engine::Label>, 2> headers_;
  std::array<engine::Weak<engine::VBoxContainer>, 2> rows_;
};

}  // namespace game
