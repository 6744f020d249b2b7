#pragma once
// Drop-down list and tab box.
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"

namespace engine {

// A button showing the chosen entry; pressing it opens the list of entries
// on the overlay layer, below the button (above it when there is no room).
// Choosing an entry raises `item_selected`; a press outside closes the list.
class OptionButton : public Button {
 public:
  explicit OptionButton(StringName name = "OptionButton");

  // Appends an entry; an id below 0 takes the entry's index.
  void add_item(std::string text, int id = -1);
  int get_item_count() const { return static_cast<int>(items_.size()); }
  const std::string& get_item_text(int index) const { return items_.at(index).text; }
  int get_item_id(int index) const { return items_.at(index).id; }
  // Chooses an entry without raising `item_selected`; -1 chooses none.
  void select(int index);
  int get_selected() const { return selected_; }
  int get_selected_id() const { return selected_ >= 0 ? items_[selected_].id : -1; }

  bool is_list_open() const { return popup_.get() != nullptr; }
  void close_list();
  // The entry buttons while the list is open (in entry order).
  std::vector<Button*> get_list_buttons() const;

  Signal<int> item_selected;

  Vec2 _get_minimum_size() const override;
  void _draw(Canvas& canvas) override;

 private:
  struct Item {
    std::string text;
    int id;
  };
  void open_list();
  void choose(int index);
  std::vector<Item> items_;
  int selected_ = -1;
  Weak<Control> popup_;
};

// Pages with a row of tabs above them; only the current page shows. Pages are
// the child controls in order; a tab reads the page's title (its node name
// until one is set).
class TabContainer : public Container {
 public:
  explicit TabContainer(StringName name = "TabContainer");

  int get_tab_count() const;
  Control* get_tab_control(int index) const;
  void set_tab_title(int index, std::string title);
  std::string get_tab_title(int index) const;
  void set_current_tab(int index);
  int get_current_tab() const { return current_; }
  // Nothing sets it yet; drawing and layout honour it.
  void set_panel_style(const StyleBox& s) { panel_ = s; }
  // The tab header rectangle of a page, in this control's coordinates.
  Rect2 get_tab_rect(int index) const;

  Signal<int> tab_changed;

  Vec2 _get_minimum_size() const override;
  void _layout_children() override;
  void _gui_input(InputEvent& event) override;
  void _draw(Canvas& canvas) override;

  static constexpr float TAB_PADDING = 18.0f;

 private:
  std::vector<Control*> pages() const;
  float header_height() const;
  TextStyle tab_style(bool current) const;
  int current_ = 0;
  StyleBox panel_;
};

}  // namespace engine
