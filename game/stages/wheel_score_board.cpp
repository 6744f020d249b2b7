/*
 * Builds the board's control tree once, in the constructor, and afterwards only refills it.
 * set_score rewrites the single score line, while set_rows throws the rows of each side away and
 * makes new ones from the fighter records. For each record tag_for works out the state, and
 * look_of and tag_text turn that state into colours and words. The board keeps weak handles to the
 * score label, the headers and the row lists, and the setters skip a part whose handle is empty.
 */
#include "game/stages/wheel_score_board.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/hud/ui_layout.hpp"

namespace game {

using engine::Color;
using engine::Vec2;

namespace {

const Color GOLD = Color::from_html("#ffd76a");
const char* const SIDE_COLORS[2] = {"#ff7777", "#55aaff"};
// Left and right margin of the board's contents: the score line is the board's width less both.
constexpr float SIDE_MARGIN = 12.0f;

engine::StyleBox style_box(Color fill, const char* border, float width, float corner) {
  engine::StyleBox s;
  s.bg_color = fill;
  s.border_color = Color::from_html(border);
  s.border_width = width;
  s.corner_radius = corner;
  return s;
}

// Every text on the board is made here, so all of them end in an ellipsis when too long and let
// the mouse pass through. The label is returned so that the caller can give it a minimum size.
engine::Label* text_label(engine::Node* parent, const std::string& text, const char* name, int size, Color color,
                          engine::HAlign align = engine::HAlign::Left) {
  auto* l = parent->make_child<engine::Label>(text, engine::StringName(name));
  engine::TextStyle s;
  s.font_size = size;
  s.color = color;
  s.h_align = align;
  s.v_align = engine::VAlign::Center;
  s.ellipsis = true;
  l->set_text_style(s);
  l->set_mouse_filter(engine::MouseFilter::Ignore);
  return l;
}

struct RowLook {
  Color fill;
  const char* border;
  float border_width;
  const char* name_color;
  const char* tag_color;
};

// RESERVE leaves the switch and takes the look after it, which also ensures that every path
// returns a value. LAST_ONE and ON_FIELD share one look and differ only in their text.
RowLook look_of(WheelScoreBoard::Tag tag) {
  using T = WheelScoreBoard::Tag;
  switch (tag) {
    case T::DEAD: return {Color(0.06f, 0.08f, 0.12f, 0.55f), "#4a5563", 1.0f, "#667788", "#778899"};
    case T::LAST_ONE:
    case T::ON_FIELD: return {Color::from_html("#123d2c"), "#2be895", 2.0f, "#ffffff", "#2be895"};
    case T::NEXT: return {Color::from_html("#34340f"), "#e8c82b", 1.0f, "#aac0d8", "#ffd76a"};
    case T::RESERVE: break;
  }
  return {Color::from_html("#1b2940"), "#2f4566", 1.0f, "#aac0d8", "#88a0bc"};
}

}  // namespace

// The order of the tests matters: death comes first, so a dead fighter at the active index is DEAD
// and not ON_FIELD. With a roster of 3 and active index 1, living entries 0, 1 and 2 become
// RESERVE, ON_FIELD and NEXT; with active index 2 the last entry becomes LAST_ONE. An active index
// of -1 marks entry 0 as NEXT.
WheelScoreBoard::Tag WheelScoreBoard::tag_for(int index, int active_index, int roster_size, bool is_alive) {
  if (!is_alive) return Tag::DEAD;
  if (index == active_index) return active_index == roster_size - 1 ? Tag::LAST_ONE : Tag::ON_FIELD;
  if (index == active_index + 1) return Tag::NEXT;
  return Tag::RESERVE;
}

const char* WheelScoreBoard::tag_text(Tag tag) {
  switch (tag) {
    case Tag::DEAD: return "死亡";
    case Tag::LAST_ONE: return "最后1人";
    case Tag::ON_FIELD: return "在场";
    case Tag::NEXT: return "下一个";
    case Tag::RESERVE: break;
  }
  return "候补";
}

WheelScoreBoard::WheelScoreBoard() : engine::Node2D("ScoreBoard") {
  set_position(POSITION);
  build();
}

// Must run before either setter, since it fills the handles they write through. The score line and
// the headers start out empty.
void WheelScoreBoard::build() {
  auto* panel = make_child<engine::PanelContainer>(engine::StringName("Panel"));
  panel->set_style(style_box(Color(0.043f, 0.078f, 0.133f, 0.92f), "#1e324a", 1.0f, 12.0f));
  panel->set_position(Vec2());
  panel->set_size(SIZE);
  panel->set_custom_minimum_size(SIZE);
  auto* margin = panel->make_child<engine::MarginContainer>(engine::StringName("Margin"));
  margin->set_margins(SIDE_MARGIN, 14.0f, SIDE_MARGIN, 14.0f);
  auto* column = margin->make_child<engine::VBoxContainer>(engine::StringName("Column"));
  column->set_separation(8.0f);

  text_label(column, TITLE, "Title", 20, Color::white(), engine::HAlign::Center)
      ->set_custom_minimum_size(Vec2(0.0f, 30.0f));
  auto* score = text_label(column, "", "ScoreLabel", 22, GOLD, engine::HAlign::Center);
  score->set_custom_minimum_size(Vec2(0.0f, 34.0f));
  score_label_ = score;
  column->make_child<engine::ColorRect>(Color::from_html("#1e324a"), engine::StringName("Separator"))
      ->set_custom_minimum_size(Vec2(0.0f, 2.0f));

  auto* sides = column->make_child<engine::HBoxContainer>(engine::StringName("Sides"));
  sides->set_separation(8.0f);
  // The columns take the height left over by the title, the score and the separator.
  sides->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  for (int side = 0; side < 2; ++side) {
    auto* col = sides->make_child<engine::VBoxContainer>(engine::StringName(side == 0 ? "Side0" : "Side1"));
    col->set_h_size_flags(engine::SIZE_EXPAND_FILL);
    col->set_separation(6.0f);
    auto* header = text_label(col, "", "Header", 18, Color::from_html(SIDE_COLORS[side]), engine::HAlign::Center);
    header->set_custom_minimum_size(Vec2(0.0f, 26.0f));
    headers_[side] = header;
    // Only the rows are inside the scroll container, so the header stays in place while a long
    // roster scrolls.
    auto* scroll = col->make_child<engine::ScrollContainer>(engine::StringName("Scroll"));
    scroll->set_v_size_flags(engine::SIZE_EXPAND_FILL);
    auto* list = scroll->make_child<engine::VBoxContainer>(engine::StringName("Rows"));
    list->set_separation(5.0f);
    rows_[side] = list;
  }
}

void WheelScoreBoard::set_score(const std::array<std::string, 2>& names, const std::array<int, 2>& scores) {
  engine::Label* l = score_label_.get();
  if (!l) return;
  // The measuring below uses the label's own style, so the widths match what is drawn.
  const engine::TextStyle& style = l->get_text_style();
  // The spaces around the score are part of the measured text. The line is 280 - 2 * 12 = 256
  // wide; if this part measures 56, the names share 200. A score wider than the line leaves 0,
  // never a negative width.
  const std::string middle = engine::strfmt("  %d : %d  ", scores[0], scores[1]);
  // The names share what the score leaves of the line; only a name that does
  // not fit is cut, on its own, so the score always stays in view. A short
  // name keeps its width and leaves the rest to the other.
  const float room = std::max(0.0f, (SIZE.x - 2.0f * SIDE_MARGIN) - engine::measure_text(middle, style).x);
  const std::array<float, 2> natural{engine::measure_text(names[0], style).x, engine::measure_text(names[1], style).x};
  std::array<float, 2> widths = natural;
  // With 200 to share, names of 60 and 180 do not fit together: the first is under the half of 100
  // and keeps its 60, and the second gets 140. Two names of 150 get 100 each. Names of 90 and 100
  // fit and skip this block.
  if (natural[0] + natural[1] > room) {
    const float half = room * 0.5f;
    if (natural[0] <= half) {
      widths[1] = room - natural[0];
    } else if (natural[1] <= half) {
      widths[0] = room - natural[1];
    } else {
      widths = {half, half};
    }
  }
  std::array<std::string, 2> shown;
  // A name that kept its natural width is passed on as it is, and only a narrowed one goes through
  // elide_text.
  for (int side = 0; side < 2; ++side)
    shown[side] = widths[side] >= natural[side] ? names[side] : engine::elide_text(names[side], style, widths[side]);
  l->set_text(shown[0] + middle + shown[1]);
}

// Old rows are detached at once, from the last one back; this brings the child count down and so
// ends the loop, which a deferred free would not do. A side whose list is gone still gets its
// header text. The roster length passed to tag_for is the length of that side's own record list.
void WheelScoreBoard::set_rows(const std::array<std::string, 2>& names,
                               const std::array<std::vector<WheelFighterRecord>, 2>& stats,
                               const std::array<int, 2>& active_indexes) {
  for (int side = 0; side < 2; ++side) {
    if (engine::Label* h = headers_[side].get()) h->set_text(names[side]);
    engine::VBoxContainer* list = rows_[side].get();
    if (!list) continue;
    while (list->get_child_count() > 0) list->get_child(-1)->detach_and_free();
    const int size = static_cast<int>(stats[side].size());
    for (int i = 0; i < size; ++i) {
      const WheelFighterRecord& r = stats[side][i];
      add_row(list, r, i, tag_for(i, active_indexes[side], size, r.is_alive));
    }
  }
}

// Nests the row as Margin/Line/Texts with the labels Name and Tag inside. row_tag looks the tag up
// by these node names, so a renamed or moved node must be changed there too.
void WheelScoreBoard::add_row(engine::VBoxContainer* list, const WheelFighterRecord& record, int index, Tag tag) {
  const RowLook look = look_of(tag);
  auto* row = list->make_child<engine::PanelContainer>(engine::StringName("Row"));
  row->set_style(style_box(look.fill, look.border, look.border_width, 6.0f));
  auto* margin = row->make_child<engine::MarginContainer>(engine::StringName("Margin"));
  margin->set_margins(5.0f, 4.0f, 5.0f, 4.0f);
  auto* line = margin->make_child<engine::HBoxContainer>(engine::StringName("Line"));
  line->set_separation(6.0f);
  auto* image = line->make_child<engine::TextureRect>(record.texture, engine::StringName("Portrait"));
  image->set_expand(true);
  image->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
  image->set_custom_minimum_size(Vec2(36.0f, 36.0f));
  image->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  image->set_mouse_filter(engine::MouseFilter::Ignore);
  // The portrait has no colour of its own in RowLook, so a dead fighter's picture is darkened and
  // made half transparent here.
  if (tag == Tag::DEAD) image->set_modulate(Color(0.35f, 0.35f, 0.35f, 0.5f));
  auto* texts = line->make_child<engine::VBoxContainer>(engine::StringName("Texts"));
  texts->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  texts->set_separation(0.0f);
  // Rows count from 1 on screen: the entry at index 0 reads "1." and then the name.
  text_label(texts, engine::strfmt("%d.%s", index + 1, record.actor_name.c_str()), "Name", 14,
             Color::from_html(look.name_color))
      ->set_custom_minimum_size(Vec2(0.0f, 20.0f));
  text_label(texts, tag_text(tag), "Tag", 12, Color::from_html(look.tag_color))
      ->set_custom_minimum_size(Vec2(0.0f, 16.0f));
}

// Follows the node names given in add_row, starting below the row itself; a null row gives null.
engine::Label* WheelScoreBoard::row_tag(engine::Node* row) {
  return row ? row->get_node_as<engine::Label>("Margin/Line/Texts/Tag") : nullptr;
}

}  // namespace game
