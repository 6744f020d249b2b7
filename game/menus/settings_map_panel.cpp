/*
 * Edits the arena size and camera zoom of one game mode at a time and draws a scaled preview of
 * the result. load_mode copies the store into the inputs; an edit passes through on_input_changed
 * back into the store under _current_mode. The preview takes its numbers from the inputs at each
 * draw, through preview_layout and MapPreviewLayout::compute, so it needs no notice of changes.
 * Saving and resetting act on the store, and a reset then reloads the inputs.
 */
#include "game/menus/settings_map_panel.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "game/menus/settings_rows.hpp"
#include "game/settings/map_settings.hpp"
#include "game/menus/menu_parts.hpp"
#include "game/menus/menu_style.hpp"

namespace game {

namespace {

constexpr engine::Color kBackdrop = engine::Color(0.03f, 0.06f, 0.12f, 0.92f);
constexpr engine::Color kScreenLine = engine::Color(0.6f, 0.7f, 0.85f, 0.5f);
constexpr engine::Color kCaption = engine::Color(1.0f, 1.0f, 1.0f, 0.85f);
constexpr int kCaptionSize = 14;
constexpr float kMinArea = 10.0f;
// Total margin along the fitted side; centring splits it into 8 at each end.
constexpr float kScreenInset = 16.0f;
constexpr float kCaptionInset = 12.0f;

// Any mode other than multiplayer counts as duel, an unknown name included.
bool is_duel(engine::StringName mode) { return mode != engine::StringName(MapSettings::MODE_MULTIPLAYER); }

}  // namespace

std::optional<MapPreviewLayout> MapPreviewLayout::compute(engine::Vec2 area, engine::StringName mode, double width,
                                                          double height, double zoom) {
  // An area without a size yet gives no layout, which also keeps a zero height out of the division
  // below.
  if (area.x <= kMinArea || area.y <= kMinArea) return std::nullopt;
  constexpr float kAspect = 16.0f / 9.0f;
  engine::Vec2 screen_size;
  // Fits a 16:9 screen into the area by its tighter side. An area of 1000 x 400 has ratio 2.5, so
  // the height decides: 384 high and about 683 wide. One of 656 x 656 is limited by its width: 640
  // x 360.
  if (area.x / area.y > kAspect) {
    screen_size.y = area.y - kScreenInset;
    screen_size.x = screen_size.y * kAspect;
  } else {
    screen_size.x = area.x - kScreenInset;
    screen_size.y = screen_size.x / kAspect;
  }
  MapPreviewLayout out;
  out.screen = engine::Rect2((area - screen_size) * 0.5f, screen_size);
  // Preview pixels per map unit: at zoom 1 an arena as wide as VIEW_WIDTH spans the drawn screen
  // exactly, at zoom 0.5 half of it.
  double scale = screen_size.x * zoom / SettingsMapPanel::VIEW_WIDTH;
  engine::Vec2 arena_size(static_cast<float>(width * scale), static_cast<float>(height * scale));
  // Centred on the screen frame. An arena larger than the frame gets a negative offset and sticks
  // out equally on opposite sides.
  out.arena = engine::Rect2(out.screen.position + (screen_size - arena_size) * 0.5f, arena_size);
  // The wall scales with the arena but stays at least 2 pixels wide, so it remains visible at
  // small scales.
  out.line_width = static_cast<float>(std::max(SettingsMapPanel::WALL_THICKNESS * scale, 2.0));
  out.caption = engine::strfmt(SettingsMapPanel::CAPTION_FORMAT,
                               is_duel(mode) ? SettingsMapPanel::DUEL_TEXT : SettingsMapPanel::MULTIPLAYER_TEXT,
                               static_cast<int>(width), static_cast<int>(height), zoom);
  return out;
}

// The preview area: drawn every frame from the panel's current inputs, clipped to its frame.
class SettingsMapPanel::Preview : public engine::Control {
 public:
  // The panel adds this control as its own child, which is why a plain pointer back to it is
  // enough.
  explicit Preview(const SettingsMapPanel* panel) : engine::Control("Preview"), panel_(panel) {
    set_clip_contents(true);
    set_mouse_filter(engine::MouseFilter::Ignore);
  }
  void _draw(engine::Canvas& canvas) override {
    std::optional<MapPreviewLayout> layout = panel_->preview_layout();
    if (!layout) return;
    // Painted back to front: backdrop, screen, its outline, then the arena wall, which may run
    // over the outline and is cut only at the edge of the whole preview area.
    canvas.draw_rect(engine::Rect2(engine::Vec2(), get_size()), kBackdrop);
    canvas.draw_rect(layout->screen, ARENA_BACKGROUND);
    canvas.draw_rect(layout->screen, kScreenLine, false, 1.0f);
    canvas.draw_rect(layout->arena, engine::Color::black(), false, layout->line_width);
    engine::TextStyle style;
    style.font_size = kCaptionSize;
    style.color = kCaption;
    // Takes 0.8 of the line height as the ascent. With a line height of 20 the caption is placed
    // 12 + 16 = 28 above the bottom of the screen frame.
    float ascent = engine::text_line_height(style) * 0.8f;
    engine::Vec2 at(layout->screen.position.x + kCaptionInset,
                    layout->screen.position.y + layout->screen.size.y - kCaptionInset - ascent);
    canvas.draw_string(layout->caption, at, style);
  }

 private:
  const SettingsMapPanel* panel_;
};

SettingsMapPanel::SettingsMapPanel()
    : engine::VBoxContainer("SettingsMapPanel"), _current_mode(MapSettings::MODE_DUEL) {
  set_h_size_flags(engine::SIZE_EXPAND_FILL);
  set_v_size_flags(engine::SIZE_EXPAND_FILL);
  set_separation(12.0f);
}

void SettingsMapPanel::_ready() { refresh_from_settings(); }

void SettingsMapPanel::refresh_from_settings() {
  // The controls must exist before load_mode, which skips those it can't find and would leave the
  // new ones unfilled.
  build_controls();
  load_mode(_current_mode);
}

engine::SpinBox* SettingsMapPanel::add_input(engine::Control* row, const char* label, double min, double max,
                                             double step) {
  settings_rows::Sizes s = settings_rows::Sizes::for_platform();
  menu_parts::label(row, "Label", label, s.font);
  auto* input = settings_rows::number_input(row, min, max, step);
  // The changed value is ignored because on_input_changed reads all three inputs together.
  input->value_changed.connect([this](double) { on_input_changed(); }, this);
  return input;
}

void SettingsMapPanel::build_controls() {
  if (built_) return;
  built_ = true;
  settings_rows::Sizes s = settings_rows::Sizes::for_platform();
  auto* top = menu_parts::layout_child<engine::HBoxContainer>(this, "Inputs");
  top->set_separation(12.0f);
  top->set_custom_minimum_size(engine::Vec2(0, s.row_height));
  auto* list = top->make_child<engine::OptionButton>("Mode");
  // The order matters: index 0 is duel and 1 multiplayer, both in the selection handler below and
  // in load_mode.
  list->add_item(DUEL_TEXT);
  list->add_item(MULTIPLAYER_TEXT);
  list->select(0);
  list->style().font_size = s.font;
  list->set_custom_minimum_size(engine::Vec2(s.input_width + 30.0f, s.row_height - 6.0f));
  list->set_v_size_flags(engine::SIZE_SHRINK_CENTER);
  list->item_selected.connect(
      [this](int index) { load_mode(index == 0 ? MapSettings::MODE_DUEL : MapSettings::MODE_MULTIPLAYER); }, this);
  mode_list_ = list;
  width_ = add_input(top, "长", MapSettings::MIN_SIZE, MapSettings::MAX_SIZE, 10.0);
  height_ = add_input(top, "宽", MapSettings::MIN_SIZE, MapSettings::MAX_SIZE, 10.0);
  zoom_ = add_input(top, "镜头缩放", MapSettings::MIN_ZOOM, MapSettings::MAX_ZOOM, 0.01);

  auto* preview = add(std::make_unique<Preview>(this));
  preview->set_h_size_flags(engine::SIZE_EXPAND_FILL);
  preview->set_v_size_flags(engine::SIZE_EXPAND_FILL);
  preview_ = preview;

  auto* bottom = menu_parts::layout_child<engine::HBoxContainer>(this, "Buttons");
  auto* save = settings_rows::row_button(bottom, "保存", menu_style::GREEN);
  save->pressed.connect([this] { on_save(); }, this);
  save_ = save;
  menu_parts::layout_child<engine::Spacer>(bottom, "Gap");
  auto* reset = settings_rows::row_button(bottom, "重置", menu_style::GREY);
  reset->pressed.connect([this] { on_reset(); }, this);
  reset_ = reset;
}

void SettingsMapPanel::load_mode(engine::StringName mode) {
  // While this is set on_input_changed returns at once, so half-filled inputs can't be stored as a
  // mix of two modes' values.
  _updating_ui = true;
  // Reduces any name to one of the two known modes before it is used as a key to the store.
  _current_mode = is_duel(mode) ? engine::StringName(MapSettings::MODE_DUEL) : engine::StringName(MapSettings::MODE_MULTIPLAYER);
  if (engine::OptionButton* list = mode_list_.get()) list->select(is_duel(_current_mode) ? 0 : 1);
  if (MapSettings* store = MapSettings::instance()) {
    if (engine::SpinBox* w = width_.get()) w->set_value_no_signal(store->get_map_width(_current_mode));
    if (engine::SpinBox* h = height_.get()) h->set_value_no_signal(store->get_map_height(_current_mode));
    if (engine::SpinBox* z = zoom_.get()) z->set_value_no_signal(store->get_camera_zoom(_current_mode));
  }
  _updating_ui = false;
}

void SettingsMapPanel::on_input_changed() {
  if (_updating_ui) return;
  engine::SpinBox* w = width_.get();
  engine::SpinBox* h = height_.get();
  engine::SpinBox* z = zoom_.get();
  // All three values are stored in one call, so a missing input means nothing is written and no
  // change is reported.
  if (!w || !h || !z) return;
  if (MapSettings* store = MapSettings::instance())
    store->set_map_settings(_current_mode, w->get_value(), h->get_value(), z->get_value(), false);
  settings_changed.emit();
}

void SettingsMapPanel::on_save() {
  // Edits are already in the store by now, so the inputs aren't read again.
  if (MapSettings* store = MapSettings::instance()) store->save_settings();
  settings_saved.emit();
}

void SettingsMapPanel::on_reset() {
  if (MapSettings* store = MapSettings::instance()) store->reset_map_settings(_current_mode, false);
  // The reset changes only the store; this brings the shown inputs in line with it.
  load_mode(_current_mode);
  // Emitted by hand, because load_mode fills the inputs without signals and on_input_changed never
  // runs.
  settings_changed.emit();
}

// Reads the inputs rather than the store, so the preview still works without one. Empty until the
// controls are built, or once one of them is gone.
std::optional<MapPreviewLayout> SettingsMapPanel::preview_layout() const {
  engine::Control* p = preview_.get();
  engine::SpinBox* w = width_.get();
  engine::SpinBox* h = height_.get();
  engine::SpinBox* z = zoom_.get();
  if (!p || !w || !h || !z) return std::nullopt;
  return MapPreviewLayout::compute(p->get_size(), _current_mode, w->get_value(), h->get_value(), z->get_value());
}

}  // namespace game
