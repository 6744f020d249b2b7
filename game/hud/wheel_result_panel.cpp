/*
 * Builds the wheel battle's result table in code, fills it from fighter records and drops it in
 * over a fading backdrop. _ready creates the controls and then replays a remembered result or
 * hides the panel. Once ready, show_result refills the banner and rows inside the existing
 * controls, shows the panel, restarts the sound and begins the animation again. The controls are
 * held by weak pointers, while the panel's child tree owns them. Both buttons restore the game
 * speed before changing scene.
 */
#include "game/hud/wheel_result_panel.hpp"

#include <cmath>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/battle/battle_setup.hpp"
#include "game/core/game_speed.hpp"
#include "game/core/scene_cache.hpp"
#include "game/audio/menu_audio.hpp"
#include "game/hud/ui_layout.hpp"

namespace game {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

namespace {

const Color GOLD = Color::from_html("#ffd76a");
const Color FADED = Color::from_html("#8899aa");

// Column widths of the table: fighter, side, damage, kills, final state.
constexpr float COLUMN_WIDTHS[5] = {270.0f, 120.0f, 110.0f, 90.0f, 100.0f};
// The five columns add up to 690, which leaves at most 22 spare in the 760-wide box after its side
// margins of 24; a wider column has to stay within that.
constexpr float ROW_HEIGHT = 42.0f;
// The widest a winner's name may be in the banner before it is elided.
constexpr float BANNER_NAME_WIDTH = 340.0f;
constexpr float PORTRAIT_SIZE = 36.0f;

// The column indexes COLUMN_WIDTHS, so it must be 0 to 4. Column 0 is made 270 - 36 - 8 = 226
// wide, because add_row puts a 36-wide portrait and an 8-wide gap before the name; together they
// fill the full 270.
engine::Label* cell(engine::Control* row, const std::string& text, int column, Color color, int size = 20) {
  auto* label = row->make_child<engine::Label>(text, engine::StringName("Cell"));
  engine::TextStyle style;
  style.font_size = size;
  style.color = color;
  style.h_align = column == 0 ? engine::HAlign::Left : engine::HAlign::Center;
  style.v_align = engine::VAlign::Center;
  style.ellipsis = true;
  label->set_text_style(style);
  label->set_custom_minimum_size(Vec2(column == 0 ? COLUMN_WIDTHS[0] - PORTRAIT_SIZE - 8.0f : COLUMN_WIDTHS[column],
                                      ROW_HEIGHT));
  label->set_mouse_filter(engine::MouseFilter::Ignore);
  return label;
}

engine::StyleBox box_style(const char* fill, const char* border, float corner) {
  engine::StyleBox s;
  s.bg_color = Color::from_html(fill);
  s.border_color = Color::from_html(border);
  s.border_width = 2.0f;
  s.corner_radius = corner;
  return s;
}

engine::Button* make_button(engine::Control* parent, const char* text, const char* name, const char* fill,
                            const char* hover) {
  auto* b = parent->make_child<engine::Button>(text, engine::StringName(name));
  engine::ButtonStyle style = engine::ButtonStyle::flat(Color::from_html(fill), Color::white(),
                                                        Color(1.0f, 1.0f, 1.0f, 0.35f), 10.0f);
  // Hover starts as a copy of normal, so only the fill changes and the border and corners stay the
  // same.
  style.hover = style.normal;
  style.hover.bg_color = Color::from_html(hover);
  style.font_size = 24;
  b->set_style(style);
  b->set_custom_minimum_size(Vec2(200.0f, 56.0f));
  b->set_focus_mode(engine::FocusMode::None);
  return b;
}

}  // namespace

WheelResultPanel::WheelResultPanel(engine::StringName name) : engine::Control(name) {
  set_mouse_filter(engine::MouseFilter::Ignore);
}

std::unique_ptr<WheelResultPanel> make_wheel_result_panel() {
  auto panel = std::make_unique<WheelResultPanel>();
  panel->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  return panel;
}

// release() hands the raw pointer to a unique_ptr of the base type, so whoever calls the factory
// owns the new node.
ARENA_REGISTER_SCENE(WheelResultPanel::SCENE,
                     [] { return std::unique_ptr<engine::Node>(make_wheel_result_panel().release()); });

void WheelResultPanel::_ready() {
  ready_ = true;
  // build() comes first: the menu audio is to register the buttons it creates, and show_result
  // fills its controls.
  build();
  if (MenuAudioController* audio = MenuAudioController::instance()) audio->register_scene_buttons(this);
  if (pending_) {
    // Moved into a local before the reset, because show_result takes references and clears
    // pending_ itself before it uses them.
    PendingShow p = std::move(*pending_);
    pending_.reset();
    show_result(p.winner_name, p.stats);
  } else {
    hide_panel();
  }
}

// Meant to run once per panel, since each call adds a full new set of children.
void WheelResultPanel::build() {
  auto* backdrop = make_child<engine::ColorRect>(Color(0.05f, 0.08f, 0.14f), engine::StringName("Backdrop"));
  backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
  backdrop->set_opacity(BACKDROP_OPACITY);
  // The table takes the pointer over the whole screen, so nothing of the arena is pressed through it.
  backdrop->set_mouse_filter(engine::MouseFilter::Stop);
  backdrop_ = backdrop;

  auto* box = make_child<engine::PanelContainer>(engine::StringName("PanelBox"));
  box->set_style(box_style("#0d1826", "#2b4260", 14.0f));
  // Anchored to the middle of the top edge, with offsets from -380 to 380 across and from 100 to
  // 620 down. BOX_TOP is also the resting place where the drop animation ends.
  place_control(box, {0.5f, 0.0f, 0.5f, 0.0f}, Rect2(-BOX_SIZE.x / 2, BOX_TOP, BOX_SIZE.x, BOX_SIZE.y));
  box_ = box;

  auto* margin = box->make_child<engine::MarginContainer>(engine::StringName("Margin"));
  margin->set_margins(24.0f, 18.0f, 24.0f, 18.0f);
  auto* column = margin->make_child<engine::VBoxContainer>(engine::StringName("Column"));
  column->set_separation(12.0f);

  auto* banner = column->make_child<engine::Label>("", engine::StringName("Banner"));
  banner->set_text_style(centred_text(30, GOLD, 4, Color::from_html("#1a1206"), true));
  banner->set_custom_minimum_size(Vec2(0.0f, 52.0f));
  banner_ = banner;

  auto* scroll = column->make_child<engine::ScrollContainer>(engine::StringName("TableScroll"));
  // The scroll area takes the height that the banner and the buttons leave, so a long roster
  // scrolls instead of pushing the buttons out of the box.
  scroll->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  auto* table = scroll->make_child<engine::VBoxContainer>(engine::StringName("Table"));
  table->set_separation(4.0f);
  table_ = table;

  auto* buttons = column->make_child<engine::HBoxContainer>(engine::StringName("Buttons"));
  buttons->set_alignment(engine::BoxAlignment::Center);
  buttons->set_separation(40.0f);
  auto* rematch = make_button(buttons, REMATCH_TEXT, "RematchButton", "#2f7d4f", "#3a9862");
  auto* menu = make_button(buttons, MENU_TEXT, "BackToMenuButton", "#2b4260", "#375478");
  // The this-> is required: the local pointer named rematch hides the method.
  rematch->pressed.connect([this] { this->rematch(); }, this);
  menu->pressed.connect([this] { back_to_menu(); }, this);
  rematch_button_ = rematch;
  menu_button_ = menu;

  auto* player = make_child<engine::AudioPlayer>(engine::StringName("ResultAudioPlayer"));
  player->set_bus("Master");
  player->set_stream(engine::AudioStream::load(VICTORY_SOUND));
  victory_player_ = player;
}

void WheelResultPanel::show_result(const std::string& winner_name, const std::vector<WheelFighterRecord>& stats) {
  if (!ready_) {
    // The name and records are copied, so the caller's own need not outlive this call; a later
    // request replaces an earlier one.
    pending_ = PendingShow{winner_name, stats};
    return;
  }
  pending_.reset();
  apply_result(winner_name, stats);
  show();
  if (engine::AudioPlayer* player = victory_player_.get(); player && player->get_stream()) {
    player->stop();
    player->play();
  }
  play_curtain_call_animation();
}

void WheelResultPanel::hide_panel() {
  hide();
  // Also forgets a result still waiting for _ready, so hiding cancels an early show.
  pending_.reset();
  if (engine::Tween* t = animation_.get()) t->kill();
  animation_.reset();
}

void WheelResultPanel::apply_result(const std::string& winner_name, const std::vector<WheelFighterRecord>& stats) {
  // The name comes as the viewer typed it: cut to fit, so the banner keeps its brackets and its line.
  if (engine::Label* b = banner_.get())
    b->set_text(engine::strfmt(BANNER_FORMAT, engine::elide_text(winner_name, b->get_text_style(), BANNER_NAME_WIDTH).c_str()));
  // Old rows go first, so showing again does not append a second table. The loop takes the last
  // child each time and relies on detach_and_free lowering the child count at once.
  engine::VBoxContainer* table = table_.get();
  if (!table) return;
  while (table->get_child_count() > 0) table->get_child(table->get_child_count() - 1)->detach_and_free();

  auto* header = table->make_child<engine::HBoxContainer>(engine::StringName("Header"));
  header->set_separation(0.0f);
  const char* titles[5] = {"角色", "阵营", "造成伤害", "击杀数", "最终状态"};
  for (int i = 0; i < 5; ++i) {
    engine::Label* l = cell(header, titles[i], i, GOLD, 20);
    // The header has no portrait or gap in front, so its first cell takes the whole 270 and the
    // titles line up with the columns below.
    if (i == 0) l->set_custom_minimum_size(Vec2(COLUMN_WIDTHS[0], ROW_HEIGHT));
  }
  auto* line = table->make_child<engine::ColorRect>(Color::from_html("#2b4260"), engine::StringName("Separator"));
  line->set_custom_minimum_size(Vec2(0.0f, 2.0f));
  for (const WheelFighterRecord& r : stats) add_row(r);
}

// Expects table_ to be alive; apply_result checks that before calling. The cells must be added in
// column order, since the row lays its children out in the order they were added.
void WheelResultPanel::add_row(const WheelFighterRecord& r) {
  auto* row = table_.get()->make_child<engine::HBoxContainer>(engine::StringName("Row"));
  row->set_separation(0.0f);
  auto* image = row->make_child<engine::TextureRect>(r.texture, engine::StringName("Portrait"));
  image->set_expand(true);
  image->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
  image->set_custom_minimum_size(Vec2(PORTRAIT_SIZE, PORTRAIT_SIZE));
  image->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  image->set_mouse_filter(engine::MouseFilter::Ignore);
  if (!r.is_alive) image->set_modulate(Color(0.4f, 0.4f, 0.4f, 0.6f));
  row->make_child<engine::Spacer>()->set_custom_minimum_size(Vec2(8.0f, 0.0f));
  cell(row, r.battle_name, 0, r.is_alive ? Color::white() : FADED);
  cell(row, r.team_name, 1, Color::from_html(r.team_id == 0 ? "#ff7777" : "#55aaff"));
  // Damage is rounded to the nearest whole number, halves away from zero: 1234.5 is shown as 1235.
  cell(row, engine::strfmt("%lld", static_cast<long long>(std::llround(r.damage_dealt))), 2, Color::white());
  cell(row, engine::strfmt("%d", r.kills), 3, r.kills > 0 ? GOLD : FADED);
  cell(row, r.is_alive ? "存活" : "击败", 4, Color::from_html(r.is_alive ? "#55ff88" : "#ff5555"));
}

float WheelResultPanel::box_top() const {
  engine::Control* b = box_.get();
  return b ? b->get_offset(engine::SIDE_TOP) : 0.0f;
}

// Moves top and bottom together, so the height stays at 520: a top of -540 puts the bottom at -20,
// just above the panel's upper edge, and a top of 100 puts it at 620.
void WheelResultPanel::set_box_top(float top) {
  if (engine::Control* b = box_.get()) {
    b->set_offset(engine::SIDE_TOP, top);
    b->set_offset(engine::SIDE_BOTTOM, top + BOX_SIZE.y);
  }
}

void WheelResultPanel::play_curtain_call_animation() {
  // A tween still running from an earlier show is killed first, or both would write the same
  // offsets and opacity.
  if (engine::Tween* old = animation_.get()) old->kill();
  animation_.reset();
  engine::ColorRect* backdrop = backdrop_.get();
  if (backdrop) backdrop->set_opacity(0.0);
  set_box_top(BOX_START_TOP);
  engine::Tween* t = create_tween();
  if (!t) return;
  animation_ = t;
  t->set_time_mode(engine::TimeMode::Game);
  t->set_parallel(true);
  if (backdrop)
    t->tween_float([backdrop](double a) { backdrop->set_opacity(a); }, 0.0, BACKDROP_OPACITY, BACKDROP_FADE_SECONDS);
  // BackOut runs past its target and comes back, so the box dips below its resting place before
  // settling at 100. The drop and the backdrop's fade start together, but the drop lasts 0.75 s
  // against 0.35 s.
  t->tween_float([this](double y) { set_box_top(static_cast<float>(y)); }, BOX_START_TOP, BOX_TOP, BOX_DROP_SECONDS)
      ->set_ease(engine::Ease::BackOut);
}

void WheelResultPanel::rematch() {
  engine::SceneTree* tree = get_tree();
  restore_game_speed(tree);
  // The battle setup keeps the rosters, so the same match starts afresh.
  SceneCache::change_to(tree, WHEEL_STAGE_SCENE);
}

void WheelResultPanel::back_to_menu() {
  engine::SceneTree* tree = get_tree();
  restore_game_speed(tree);
  // The setup is reset here and not in rematch, which needs the rosters it keeps.
  if (BattleSetup* setup = BattleSetup::instance()) setup->reset_duel();
  SceneCache::change_to(tree, START_SCREEN_SCENE);
}

}  // namespace game
