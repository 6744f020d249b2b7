/*
 * Builds a modal-style question box once, hidden, and reuses it: a veil, then a centred panel
 * holding a title, wrapped text and a row of buttons. Callers fill in the texts, call
 * popup_centered and wait for a signal. Each button closes the box and then emits its own signal.
 */
#include "engine/ui/dialog.hpp"

#include "engine/ui/theme.hpp"

namespace engine {

ConfirmationDialog::ConfirmationDialog(StringName name) : Control(name) {
  set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  make_child<Veil>(theme::VEIL, "Veil");
  auto* centre = make_child<CenterContainer>("Center");
  centre->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  panel_ = centre->make_child<PanelContainer>("Panel");
  StyleBox ps = theme::panel_style();
  ps.content_margin = 22.0f;
  ps.shadow_size = 16.0f;
  panel_->set_style(ps);
  auto* column = panel_->make_child<VBoxContainer>("Column");
  column->set_separation(16.0f);
  title_ = column->make_child<Label>("", "Title");
  title_->set_font_size(24);
  title_->set_font_color(Color::rgba8(255, 215, 106));
  title_->set_align(HAlign::Center);
  text_label_ = column->make_child<Label>("", "Text");
  text_label_->set_wrap(true);
  buttons_ = column->make_child<HBoxContainer>("Buttons");
  buttons_->set_separation(14.0f);
  buttons_->set_alignment(BoxAlignment::Center);
  auto answer = [this](const char* text, const char* node) {
    auto* b = buttons_->make_child<Button>(text, node);
    b->set_custom_minimum_size(Vec2(110.0f, 44.0f));
    b->set_focus_mode(FocusMode::None);
    return b;
  };
  ok_ = answer("确定", "Ok");
  ok_->set_style(ButtonStyle::flat(Color::rgba8(37, 99, 235), Color::white()));
  cancel_ = answer("取消", "Cancel");
  // Hides before emitting, so a handler that pops this dialog up again is not undone by a late
  // hide.
  ok_->pressed.connect(
      [this] {
        hide();
        confirmed.emit();
      },
      this);
  cancel_->pressed.connect(
      [this] {
        hide();
        canceled.emit();
      },
      this);
  set_dialog_width(460.0f);
  hide();
}

void ConfirmationDialog::set_title(std::string title) { title_->set_text(std::move(title)); }

void ConfirmationDialog::set_text(std::string text) { text_label_->set_text(std::move(text)); }

// A minimum, not a fixed width: wider content can still stretch the panel. The zero height leaves
// the height to the content.
void ConfirmationDialog::set_dialog_width(float px) { panel_->set_custom_minimum_size(Vec2(px, 0.0f)); }

// Inserts at Cancel's current index, which keeps Cancel last: with OK at 0 and Cancel at 1, the
// first extra button takes 1 and the next takes 2. The row owns the returned button.
Button* ConfirmationDialog::add_button(std::string text, StringName action) {
  auto* b = buttons_->add(std::make_unique<Button>(std::move(text), StringName("Action_" + action.str())),
                          cancel_->get_index());
  b->set_custom_minimum_size(Vec2(110.0f, 44.0f));
  b->set_focus_mode(FocusMode::None);
  b->pressed.connect(
      [this, action] {
        hide();
        custom_action.emit(action);
      },
      this);
  return b;
}

// Reorders only under a parent control; elsewhere the sibling order stays as it was.
void ConfirmationDialog::popup_centered() {
  show();
  if (Control* p = get_parent_control()) {
    // On top of its siblings, so the veil covers them all.
    if (get_index() != p->get_child_count() - 1) p->move_child(this, -1);
  }
}

}  // namespace engine
