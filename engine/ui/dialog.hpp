#pragma once
// A modal confirmation dialog: a veil over its parent's whole rectangle that
// catches every pointer event, and a centred panel with a title, a text and a
// row of answers: OK first, then the added answers, then Cancel. Every answer
// hides the dialog and then raises its event. The dialog starts hidden; add
// it as the last child of a full-screen control (or give it a high draw
// order) and call popup_centered().
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

class ConfirmationDialog : public Control {
 public:
  explicit ConfirmationDialog(StringName name = "ConfirmationDialog");

  void set_title(std::string title);
  void set_text(std::string text);
  const std::string& get_text() const { return text_label_->get_text(); }
  void set_ok_text(std::string text) { ok_->set_text(std::move(text)); }
  void set_cancel_text(std::string text) { cancel_->set_text(std::move(text)); }
  // An extra answer placed before Cancel; choosing it raises `custom_action(action)`.
  Button* add_button(std::string text, StringName action);
  Button* get_ok_button() const { return ok_; }
  Button* get_cancel_button() const { return cancel_; }
  Label* get_title_label() const { return title_; }
  PanelContainer* get_panel() const { return panel_; }
  // Width of the panel; the text wraps inside it.
  void set_dialog_width(float px);

  void popup_centered();

  Signal<> confirmed;
  Signal<> canceled;
  Signal<StringName> custom_action;

 private:
  Label* title_ = nullptr;
  Label* text_label_ = nullptr;
  PanelContainer* panel_ = nullptr;
  HBoxContainer* buttons_ = nullptr;
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
};

}  // namespace engine
