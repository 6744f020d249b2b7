/*
 * Implements a drop-down button and a tabbed container on top of the engine's Button and
 * Container. The drop-down builds its list anew at each opening and hangs it on the overlay layer,
 * keeping only a weak pointer to it; that pointer alone tells whether the list is open. A chosen
 * entry passes through `choose`, which updates the caption, closes the list and then signals. The
 * tab box derives its pages from its children at every call, so tab indices, header rectangles,
 * input and drawing all follow the current child order. Switching a tab only stores the index and
 * queues a layout, which then shows the right page.
 */
#include "engine/ui/option_button.hpp"

#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

// --- OptionButton ---

OptionButton::OptionButton(StringName name) : Button({}, name) {
  set_text_align(HAlign::Left);
  pressed.connect([this] { open_list(); }, this);
  // The list is a child of the overlay layer, not of this button, so it would stay on screen if
  // the button left the tree without closing it.
  tree_exiting.connect([this] { close_list(); }, this);
}

void OptionButton::add_item(std::string text, int id) {
  // The size is read before the entry is appended, so the first entry added without an id gets 0,
  // the second 1.
  items_.push_back(Item{std::move(text), id < 0 ? static_cast<int>(items_.size()) : id});
  // The first entry added becomes the selection, without a signal; later ones leave the selection
  // alone.
  if (selected_ < 0) select(0);
  update_minimum_size();
}

void OptionButton::select(int index) {
  // An index outside the entries counts as no selection: it is stored as -1 and the caption
  // becomes empty.
  selected_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
  set_text(selected_ >= 0 ? items_[selected_].text : std::string());
}

Vec2 OptionButton::_get_minimum_size() const {
  // Wide enough for the longest entry and the arrow.
  TextStyle t = caption_style();
  float w = 0.0f;
  for (const Item& it : items_) w = std::max(w, measure_text(it.text, t).x);
  Vec2 base = Button::_get_minimum_size();
  float m = style().normal.content_margin * 2.0f;
  // The 20 pixels are the room for the arrow; `_draw` takes the same amount off the caption, so
  // the two must change together.
  return Vec2(std::max(base.x, std::ceil(w) + m) + 20.0f, base.y);
}

void OptionButton::_draw(Canvas& canvas) {
  draw_background(canvas);
  float m = style().normal.content_margin;
  Vec2 s = get_size();
  draw_caption(canvas, Rect2(m, 0.0f, std::max(0.0f, s.x - 2 * m - 20.0f), s.y));
  // The arrow reaches 6 pixels to each side of this point, so it covers 14 to 2 pixels left of the
  // margin, inside the 20 reserved for it.
  Vec2 c(s.x - m - 8.0f, s.y / 2.0f);
  Vec2 tri[3] = {c + Vec2(-6.0f, -3.0f), c + Vec2(6.0f, -3.0f), c + Vec2(0.0f, 4.0f)};
  canvas.draw_colored_polygon(tri, caption_style().color);
}

void OptionButton::open_list() {
  // A second press while the list is open, or one with no entries, does nothing; the tree is
  // needed to find the Gui.
  if (popup_.get() || items_.empty() || !is_inside_tree()) return;
  Gui& gui = Gui::of(*get_tree());
  auto root = std::make_unique<Control>("OptionList");
  root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  Control* raw_root = root.get();
  // A press anywhere outside the entries closes the list.
  root->gui_input.connect(
      [this, raw_root](const InputEvent& e) {
        if (e.type == InputType::MouseButton && e.pressed) {
          // Closing gives the root up to be freed, so the event is accepted through it first.
          raw_root->accept_event();
          close_list();
        }
      },
      this);
  auto* panel = root->make_child<PanelContainer>("Panel");
  StyleBox ps = theme::panel_style();
  ps.content_margin = 4.0f;
  ps.corner_radius = 6.0f;
  ps.bg_color.a = 1.0f;  // nothing behind the list shows through it
  panel->set_style(ps);
  auto* list = panel->make_child<VBoxContainer>("Entries");
  list->set_separation(2.0f);
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    auto* b = list->make_child<Button>(items_[i].text, StringName("Entry" + std::to_string(i)));
    ButtonStyle st = ButtonStyle::flat(Color(0, 0, 0, 0), theme::TEXT, Color(0, 0, 0, 0), 4.0f);
    st.hover.bg_color = theme::SURFACE_HOVER;
    st.font_size = style().font_size;
    st.normal.shadow_size = st.hover.shadow_size = st.pressed.shadow_size = 0.0f;
    if (i == selected_) st.normal.bg_color = theme::SURFACE;
    b->set_style(st);
    b->set_text_align(HAlign::Left);
    b->set_focus_mode(FocusMode::None);
    // The index is captured by value and refers to the entries as they were when the list opened;
    // entries added while it is open get no button until the next opening.
    b->pressed.connect([this, i] { choose(i); }, this);
  }
  // The overlay layer takes ownership here; from now on the list is reached through the raw
  // pointer and the weak `popup_`.
  gui.overlay_layer()->add_child(std::move(root));
  popup_ = raw_root;
  // Below the button, as wide as it; above it when the view has no room below.
  Vec2 top_left = get_screen_transform().xform(Vec2());
  // The button's own size is scaled to screen units, since the list is placed on the overlay and
  // compared with the viewport.
  Vec2 size = get_size() * get_screen_transform().get_scale();
  // Set before the panel is measured, so that the measured size already includes the button's
  // width.
  panel->set_custom_minimum_size(Vec2(size.x, 0.0f));
  Vec2 psize = panel->get_combined_minimum_size();
  Vec2 at(top_left.x, top_left.y + size.y + 2.0f);
  // With a view 600 high, a button at 560 that is 30 high and a list of 200, the list would start
  // at 592 and end at 792, so it moves up to 560 - 200 - 2 = 358. It never starts above 0.
  if (at.y + psize.y > ui_viewport_size().y) at.y = std::max(0.0f, top_left.y - psize.y - 2.0f);
  panel->set_position(at);
}

// May be called with no list open; it then only resets an empty pointer.
void OptionButton::close_list() {
  if (Control* p = popup_.get()) p->detach_and_free();
  popup_.reset();
}

std::vector<Button*> OptionButton::get_list_buttons() const {
  std::vector<Button*> out;
  Control* p = popup_.get();
  if (!p) return out;
  // The path repeats the node names given in `open_list`; renaming either node there makes this
  // return an empty vector.
  if (Node* list = p->get_node("Panel/Entries"))
    for (Node* n : list->get_children())
      if (auto* b = dynamic_cast<Button*>(n)) out.push_back(b);
  return out;
}

// The signal comes last, so its handlers already see the new selection and a closed list. Choosing
// the entry that is already selected signals as well.
void OptionButton::choose(int index) {
  select(index);
  close_list();
  item_selected.emit(index);
}

// --- TabContainer ---

TabContainer::TabContainer(StringName name) : Container(name), panel_(theme::panel_style()) {
  set_mouse_filter(MouseFilter::Stop);
  panel_.shadow_size = 0.0f;
}

// Non-control children and top-level controls are left out, so a tab index can differ from the
// child index.
std::vector<Control*> TabContainer::pages() const {
  std::vector<Control*> out;
  for (int i = 0; i < get_child_count(); ++i) {
    auto* c = dynamic_cast<Control*>(get_child(i));
    if (c && !c->is_top_level()) out.push_back(c);
  }
  return out;
}

int TabContainer::get_tab_count() const { return static_cast<int>(pages().size()); }

Control* TabContainer::get_tab_control(int index) const {
  auto p = pages();
  return index >= 0 && index < static_cast<int>(p.size()) ? p[index] : nullptr;
}

void TabContainer::set_tab_title(int index, std::string title) {
  if (Control* c = get_tab_control(index)) {
    // The title is kept on the page itself, so it stays with the page when the order of the
    // children changes.
    c->set_meta("tab_title", Value(std::move(title)));
    update_minimum_size();
  }
}

std::string TabContainer::get_tab_title(int index) const {
  Control* c = get_tab_control(index);
  if (!c) return {};
  return c->get_meta("tab_title", Value(c->get_name().str())).as_string();
}

void TabContainer::set_current_tab(int index) {
  int n = get_tab_count();
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  if (index == current_) return;
  current_ = index;
  // The pages are not shown or hidden here but in `_layout_children`, so handlers of `tab_changed`
  // may run before the switch is visible.
  queue_layout();
  tab_changed.emit(index);
}

TextStyle TabContainer::tab_style(bool current) const {
  TextStyle t;
  t.font_size = theme::FONT_SIZE;
  t.color = current ? theme::TEXT : theme::TEXT_DIM;
  t.h_align = HAlign::Center;
  t.v_align = VAlign::Center;
  return t;
}

float TabContainer::header_height() const { return std::ceil(text_line_height(tab_style(true))) + 14.0f; }

// Adds up the tabs from the left with a gap of 2. With titles 40 and 30 wide the tabs are 76 and
// 66 wide, and the second starts at 78. An unknown index gives an empty rectangle.
Rect2 TabContainer::get_tab_rect(int index) const {
  float x = 0.0f;
  for (int i = 0; i < get_tab_count(); ++i) {
    float w = std::ceil(measure_text(get_tab_title(i), tab_style(i == current_)).x) + 2 * TAB_PADDING;
    if (i == index) return Rect2(x, 0.0f, w, header_height());
    x += w + 2.0f;
  }
  return Rect2();
}

Vec2 TabContainer::_get_minimum_size() const {
  Vec2 m;
  // Hidden pages count too, so the minimum size does not jump when the tab changes.
  for (Control* c : pages()) {
    Vec2 cm = c->get_combined_minimum_size();
    m = Vec2(std::max(m.x, cm.x), std::max(m.y, cm.y));
  }
  float margin = panel_.content_margin * 2.0f;
  int n = get_tab_count();
  Rect2 last = n > 0 ? get_tab_rect(n - 1) : Rect2();
  return Vec2(std::max(m.x + margin, last.end().x), m.y + margin + header_height());
}

void TabContainer::_layout_children() {
  auto p = pages();
  if (p.empty()) return;
  // Pages may have been removed since the index was stored; it is pulled back into range here
  // without raising `tab_changed`.
  current_ = std::clamp(current_, 0, static_cast<int>(p.size()) - 1);
  for (int i = 0; i < static_cast<int>(p.size()); ++i) p[i]->set_visible(i == current_);
  Vec2 s = get_size();
  float m = panel_.content_margin, h = header_height();
  fit_child_in_rect(p[current_], Rect2(m, h + m, std::max(0.0f, s.x - 2 * m), std::max(0.0f, s.y - h - 2 * m)));
}

void TabContainer::_gui_input(InputEvent& e) {
  if (e.type != InputType::MouseButton || e.button != MouseButton::Left || !e.pressed) return;
  for (int i = 0; i < get_tab_count(); ++i) {
    // A press in the gap between tabs or on the page area matches no tab and is left unaccepted.
    if (get_tab_rect(i).has_point(e.position)) {
      set_current_tab(i);
      accept_event();
      return;
    }
  }
}

void TabContainer::_draw(Canvas& canvas) {
  Vec2 s = get_size();
  float h = header_height();
  canvas.draw_style_box(Rect2(0.0f, h, s.x, std::max(0.0f, s.y - h)), panel_);
  for (int i = 0; i < get_tab_count(); ++i) {
    Rect2 r = get_tab_rect(i);
    bool cur = i == current_;
    StyleBox tab = theme::flat_box(cur ? panel_.bg_color : theme::SURFACE, cur ? theme::ACCENT : theme::BORDER,
                                   1.0f, 6.0f, 0.0f);
    // The box ends 2 pixels above the panel, while the title is centred in the full header height.
    canvas.draw_style_box(Rect2(r.position.x, r.position.y, r.size.x, r.size.y - 2.0f), tab);
    canvas.draw_text(get_tab_title(i), r, tab_style(cur));
  }
}

}  // namespace engine
