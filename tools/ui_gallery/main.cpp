// Every interface control on one screen, with Chinese text, to look the
// controls over in a window or in a picture.
//   ui_gallery                      a window (interactive)
//   ui_gallery --out FILE           headless: one frame saved as PNG
//   [--hover X,Y]                   headless: the pointer rests there first (shows hover looks)
//   [--open-list]                   headless: the drop-down list is open
//   [--drag]                        headless: a card dropped on a slot, another one being dragged
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/canvas_layer.hpp"
#include "engine/core/headless.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/app_runner.hpp"
#include "engine/render/view.hpp"
#include "engine/ui/ui.hpp"

using namespace engine;

namespace {

const Color kBackdrop = Color::from_html("#0b63b6");
const Color kGold = Color::from_html("#ffd76a");

Label* heading(Control* parent, const char* text) {
  auto* l = parent->make_child<Label>(text);
  l->set_font_size(20);
  l->set_font_color(kGold);
  l->set_outline(3, Color(0.03f, 0.1f, 0.25f, 1.0f));
  return l;
}

// Makes a titled panel and hands its column back through body, which must not be null. The heading
// is the column's first child, so whatever the caller adds stacks below it. The parent owns
// everything; both pointers are only borrowed.
PanelContainer* card(Control* parent, const char* title, VBoxContainer** body) {
  auto* panel = parent->make_child<PanelContainer>();
  panel->set_v_size_flags(SIZE_EXPAND_FILL);
  auto* col = panel->make_child<VBoxContainer>();
  col->set_separation(10);
  heading(col, title);
  *body = col;
  return panel;
}

std::shared_ptr<Texture> portrait() {
  // A made-up portrait: a round face on a warm gradient, 96 x 128 so the aspect shows.
  auto t = Texture::create(96, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 96; ++x) {
      // Green rises from 0.55 in the top row to almost 0.85 in the bottom one. The tests that
      // follow overwrite this colour, so their order is the painting order: face, then eyes, then
      // mouth.
      Color c = Color(0.95f, 0.55f + 0.3f * y / 128.0f, 0.25f, 1.0f);
      // Offsets from the middle of the face at 48, 58; face, eyes and mouth are all placed
      // relative to it.
      float dx = x - 48.0f, dy = y - 58.0f;
      if (dx * dx + dy * dy < 30.0f * 30.0f) c = Color(1.0f, 0.86f, 0.7f, 1.0f);
      // Two discs of radius 4, compared as squares to save the root, 11 pixels to either side of
      // the middle and 6 above it: around 37, 52 and 59, 52.
      if ((dx + 11) * (dx + 11) + (dy + 6) * (dy + 6) < 16 || (dx - 11) * (dx - 11) + (dy + 6) * (dy + 6) < 16)
        c = Color(0.1f, 0.1f, 0.12f, 1.0f);
      // The strict bounds leave dy 9 to 11 and dx -11 to 11, a bar 23 pixels wide and 3 high.
      if (dy > 8 && dy < 12 && dx > -12 && dx < 12) c = Color(0.75f, 0.2f, 0.2f, 1.0f);
      t->set_pixel(x, y, c);
    }
  }
  return t;
}

// Set by build so that main can reach these two controls for its headless options. The tree owns
// them, so the pointers hold only as long as the scene does.
OptionButton* g_option = nullptr;
TabContainer* g_tabs = nullptr;

// A fighter card that can be dragged onto a slot.
class Card : public Button {
 public:
  explicit Card(const char* name) : Button(name) { set_custom_minimum_size({84, 84}); }
  // Supplies what a drag carries: a map whose type entry Slot checks before it accepts, and whose
  // name entry Slot shows after the drop. The card itself is not changed and stays in its row.
  Value _get_drag_data(Vec2) override {
    auto preview = std::make_unique<PanelContainer>("Preview");
    StyleBox s = theme::flat_box(Color::from_html("#1e293b").with_alpha(0.9f), Color::from_html("#38bdf8"), 2.0f,
                                 8.0f, 4.0f);
    s.shadow_size = 8.0f;
    preview->set_style(s);
    preview->set_modulate(Color(1, 1, 1, 0.9f));
    // Half of 84 to the left and above, so the preview is centred on its origin and has the size
    // of the card.
    preview->set_rect(Rect2(-42, -42, 84, 84));
    auto* l = preview->make_child<Label>(get_text());
    l->set_align(HAlign::Center, VAlign::Center);
    // Ownership goes with the call, so the preview has to be complete by now.
    set_drag_preview(std::move(preview));
    return Value(ValueMap{{"type", Value("actor_entry")}, {"name", Value(get_text())}});
  }
};

// A roster slot that takes a card.
class Slot : public PanelContainer {
 public:
  Slot() {
    set_style(theme::flat_box(Color::from_html("#1e293b").with_alpha(0.5f), Color::from_html("#334155"), 1.0f, 6.0f,
                              4.0f));
    label_ = make_child<Label>("空");
    label_->set_custom_minimum_size({70, 70});
    label_->set_align(HAlign::Center, VAlign::Center);
    label_->set_font_color(Color::from_html("#64748b"));
  }
  // Decides by the type entry alone; the string has to match the one Card puts into its data. It
  // only answers the question, and the change to the slot waits for the drop.
  bool _can_drop_data(Vec2, const Value& d) const override { return d.as_map().get("type").as_string() == "actor_entry"; }
  // Relies on the name entry that comes with the accepted type. Nothing records that the slot is
  // taken, so a later card simply replaces the earlier name.
  void _drop_data(Vec2, const Value& d) override {
    label_->set_text(d.as_map().get("name").as_string());
    label_->set_font_color(Color::white());
    set_style(theme::flat_box(Color::from_html("#1e3a8a"), Color::from_html("#60a5fa"), 1.0f, 6.0f, 4.0f));
  }

 private:
  // Owned by the slot as its child; kept here so a drop can rewrite the placeholder text.
  Label* label_;
};

// Fills the tree with the whole gallery and sets the two globals. Child order matters on the drag
// page, since main finds cards and slots there by index.
void build(SceneTree& tree) {
  auto scene = std::make_unique<Control>("UiGallery");
  Control* screen = scene.get();
  tree.change_scene_to_node(std::move(scene));
  screen->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  auto* bg = screen->make_child<ColorRect>(kBackdrop, "Background");
  bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

  auto* margin = screen->make_child<MarginContainer>("Margin");
  margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  margin->set_margins(20, 14, 20, 14);
  auto* page = margin->make_child<VBoxContainer>("Page");
  page->set_separation(12);
  auto* title = page->make_child<Label>("界面控件一览 🎉");
  title->set_font_size(34);
  title->set_outline(6, Color(0.03f, 0.16f, 0.4f, 1.0f));
  title->set_align(HAlign::Center);

  auto* columns = page->make_child<HBoxContainer>("Columns");
  columns->set_separation(14);
  columns->set_v_size_flags(SIZE_EXPAND_FILL);
  // Columns share the width by ratio. Of 1280 pixels, 40 go to the margins and 28 to the two gaps;
  // the remaining 1212 split 1 : 1.15 : 1.2 into about 362, 416 and 434, unless a column's content
  // needs more.
  auto column = [&](float ratio) {
    auto* c = columns->make_child<VBoxContainer>();
    c->set_h_size_flags(SIZE_EXPAND_FILL);
    c->set_stretch_ratio(ratio);
    c->set_separation(12);
    return c;
  };
  VBoxContainer* left = column(1.0f);
  VBoxContainer* middle = column(1.15f);
  VBoxContainer* right = column(1.2f);

  // --- buttons ---
  VBoxContainer* body = nullptr;
  // The same body variable is pointed at a new column by each later call to card, so content has
  // to be added before the next card is made.
  card(left, "按钮", &body);
  auto* start = body->make_child<Button>("开始游戏");
  start->set_style(ButtonStyle::flat(Color::from_html("#e9b84d"), Color::from_html("#1b1405")));
  auto* row = body->make_child<HBoxContainer>();
  row->set_separation(8);
  auto* normal = row->make_child<Button>("普通");
  normal->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* disabled = row->make_child<Button>("已禁用");
  disabled->set_disabled(true);
  disabled->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* flat = row->make_child<Button>("扁平");
  flat->set_flat(true);
  flat->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* row2 = body->make_child<HBoxContainer>();
  row2->set_separation(8);
  auto* toggle = row2->make_child<Button>("切换（按下）");
  toggle->set_toggle_mode(true);
  // Sets the starting state without announcing it as a click; toggle mode is switched on first
  // because only then does a button stay down.
  toggle->set_pressed_no_signal(true);
  toggle->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* heart = row2->make_child<Button>("❤️ 赞助作者");
  heart->set_style(ButtonStyle::flat(Color::from_html("#e5484d"), Color::white()));
  heart->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* checks = body->make_child<HBoxContainer>();
  auto* check = checks->make_child<CheckBox>("下次不再显示");
  check->set_pressed_no_signal(true);
  check->set_h_size_flags(SIZE_EXPAND_FILL);
  checks->make_child<CheckBox>("未勾选");
  auto* switches = body->make_child<HBoxContainer>();
  switches->set_separation(16);
  auto* sw = switches->make_child<CheckButton>("启用");
  sw->set_pressed_no_signal(true);
  sw->set_h_size_flags(SIZE_EXPAND_FILL);
  auto* sw_off = switches->make_child<CheckButton>("关闭");
  sw_off->set_h_size_flags(SIZE_EXPAND_FILL);

  card(left, "标签", &body);
  auto* wrap = body->make_child<Label>("自动换行的标签：这一段文字比较长，会在框的宽度处换行显示。");
  wrap->set_wrap(true);
  auto* cut = body->make_child<Label>("超出宽度的文字会以省略号结尾，这一行很长很长很长很长");
  cut->set_ellipsis(true);
  cut->set_font_color(Color::from_html("#aac0d8"));

  // --- values ---
  card(middle, "数值与输入", &body);
  auto* vol_row = body->make_child<HBoxContainer>();
  vol_row->set_separation(10);
  auto* vol_label = vol_row->make_child<Label>("音量");
  vol_label->set_custom_minimum_size({48, 0});
  vol_label->set_v_size_flags(SIZE_SHRINK_CENTER);
  auto* slider = vol_row->make_child<HSlider>();
  slider->set_h_size_flags(SIZE_EXPAND_FILL);
  slider->set_v_size_flags(SIZE_SHRINK_CENTER);
  // The range comes before the value, so 130 is held against 0 to 300 and not against whatever
  // range the slider starts with.
  slider->set_range(0, 300, 1);
  slider->set_value(130);
  auto* spin = vol_row->make_child<SpinBox>();
  spin->set_range(0, 300, 10);
  spin->set_suffix("%");
  spin->set_value(130);
  // Slider and spin box mirror each other. Both directions use the setter without a signal,
  // otherwise one change would call back into the control it came from. The captured pointers are
  // siblings in one row, so they share a lifetime.
  slider->value_changed.connect([spin](double v) { spin->set_value_no_signal(v); });
  spin->value_changed.connect([slider](double v) { slider->set_value_no_signal(v); });
  auto* bar = body->make_child<ProgressBar>();
  bar->set_range(0, 100, 0);
  bar->set_value(62);
  bar->set_custom_minimum_size({0, 14});
  g_option = body->make_child<OptionButton>();
  g_option->add_item("1v1地图");
  g_option->add_item("多人地图");
  auto* name = body->make_child<LineEdit>();
  name->set_placeholder("输入阵容名称");
  name->set_align(HAlign::Center);
  auto* team = body->make_child<LineEdit>("碰碰队");
  team->set_align(HAlign::Center);

  // Tabs are numbered in the order their pages are added: sound 0, parameters 1, drag and drop 2.
  // The titles set further down and the tab main opens both depend on that order.
  auto* tabs = middle->make_child<TabContainer>();
  tabs->set_v_size_flags(SIZE_EXPAND_FILL);
  auto* sound = tabs->make_child<VBoxContainer>("Sound");
  sound->make_child<Label>("音效设置页：每个音效一行。");
  auto* sound_bar = sound->make_child<ProgressBar>();
  sound_bar->set_value(35);
  tabs->make_child<Label>("参数设置页", "Params");
  auto* dnd = tabs->make_child<VBoxContainer>("Drag");
  dnd->set_separation(10);
  dnd->make_child<Label>("把角色卡拖到阵容格子里：");
  // Has to stay the page's second child, with the slots third: main fetches them as children 1 and
  // 2, after the hint label at 0.
  auto* cards = dnd->make_child<HBoxContainer>();
  cards->set_separation(8);
  for (const char* n : {"勇者", "火球", "闪电"}) cards->make_child<Card>(n);
  auto* slots = dnd->make_child<HBoxContainer>();
  slots->set_separation(8);
  // The drag option uses the first two slots, one for a finished drop and one to hold a card over.
  for (int i = 0; i < 4; ++i) slots->make_child<Slot>();
  tabs->set_tab_title(0, "音效设置");
  tabs->set_tab_title(1, "参数设置");
  tabs->set_tab_title(2, "拖放");
  g_tabs = tabs;

  // --- rich text, grid, image, dialog ---
  card(right, "富文本（可滚动）", &body);
  // Covers nested tags, colours and centring. The wave tag stands for one the label does not know,
  // which should appear as typed.
  auto* rich = body->make_child<RichTextLabel>(
      "[center][b]《碰碰乱斗》抢先体验公告[/b][/center]\n"
      "欢迎来到[color=#ffd76a][b]碰碰乱斗[/b][/color]！这是一款[i]角色对战模拟[/i]游戏。\n"
      "[center][color=#ff5555][b]本游戏完全免费，谨防上当受骗！[/b][/color][/center]\n"
      "未知标签原样显示：[wave]波浪[/wave]。\n"
      "更多内容敬请期待。感谢支持！🎉");
  rich->set_scroll_active(true);
  // A width of 0 leaves that to the column, while 150 sets the least height of the area the text
  // scrolls in.
  rich->set_custom_minimum_size({0, 150});

  card(right, "网格与图片", &body);
  auto* grid_row = body->make_child<HBoxContainer>();
  grid_row->set_separation(12);
  auto* grid = grid_row->make_child<GridContainer>();
  grid->set_columns(3);
  grid->set_h_separation(6);
  grid->set_v_separation(6);
  const char* names[] = {"勇者", "火球", "闪电", "冰霜", "暴风", "影子"};
  for (const char* n : names) {
    auto* cell = grid->make_child<PanelContainer>();
    StyleBox s = theme::flat_box(Color(0.12f, 0.23f, 0.54f, 1.0f), Color::from_html("#60a5fa"), 1.0f, 6.0f, 4.0f);
    cell->set_style(s);
    auto* l = cell->make_child<Label>(n);
    l->set_custom_minimum_size({56, 30});
    l->set_align(HAlign::Center, VAlign::Center);
  }
  auto* pic = grid_row->make_child<TextureRect>(portrait());
  // The minimum height below is 66 while the texture is 128 high, so the picture must be allowed
  // to shrink under its own size.
  pic->set_expand(true);
  pic->set_custom_minimum_size({110, 66});
  pic->set_h_size_flags(SIZE_EXPAND_FILL);

  // A dialog over its own corner of the screen: the veil dims just that area.
  auto* dialog_area = right->make_child<Control>("DialogArea");
  dialog_area->set_v_size_flags(SIZE_EXPAND_FILL);
  dialog_area->set_custom_minimum_size({0, 190});
  // Keeps the veil and the dialog from painting beyond this area onto the cards above.
  dialog_area->set_clip_contents(true);
  auto* behind = dialog_area->make_child<Label>("（对话框后面的内容被遮罩挡住）");
  behind->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  behind->set_align(HAlign::Center, VAlign::Top);
  // Added after the label, so it is drawn over it.
  auto* dlg = dialog_area->make_child<ConfirmationDialog>();
  dlg->set_title("未保存的设置");
  dlg->set_text("当前设置还没有保存。要先保存再离开吗？");
  dlg->set_ok_text("保存");
  dlg->set_cancel_text("取消");
  dlg->add_button("不保存", "discard");
  dlg->set_dialog_width(380);
  // Comes last, once texts, buttons and width are fixed, because the centring depends on the final
  // size.
  dlg->popup_centered();

  // A label in the 2D world, riding a node, as fighter captions do.
  auto* fighter = screen->make_child<Node2D>("WorldFighter");
  fighter->set_position({1140, 40});
  auto* tag = fighter->make_child<Label>("世界中的标签");
  // Centred sideways on the node: at 1140, 40 the label covers x 1060 to 1220 and y 24 to 54,
  // inside the 1280 wide view.
  tag->set_rect(Rect2(-80, -16, 160, 30));
  tag->set_align(HAlign::Center, VAlign::Center);
  tag->set_font_color(Color::from_html("#ffd76a"));
  tag->set_outline(4, Color::black());
}

}  // namespace

// Returns 0 after a saved picture, 1 if the window or the picture fails and 2 for bad arguments;
// with a window, the runner's own result is passed on.
int main(int argc, char** argv) {
  std::string out;
  bool open_list = false;
  bool drag = false;
  bool hover = false;
  Vec2 hover_at;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value but stands last matches no branch and ends in the usage
    // message.
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--hover") && i + 1 < argc) {
      float x = 0, y = 0;
      // Both numbers must be read: "640" alone gives 1 and is refused, "640,360" gives 2.
      if (std::sscanf(argv[++i], "%f,%f", &x, &y) != 2) {
        std::fprintf(stderr, "ui_gallery: --hover wants X,Y\n");
        return 2;
      }
      hover = true;
      hover_at = Vec2(x, y);
    } else if (!std::strcmp(argv[i], "--open-list")) {
      open_list = true;
    } else if (!std::strcmp(argv[i], "--drag")) {
      drag = true;
    } else {
      std::fprintf(stderr, "usage: ui_gallery [--out FILE [--hover X,Y] [--open-list] [--drag]]\n");
      return 2;
    }
  }
  SceneTree tree;
  set_view_size({1280, 720});
  build(tree);
  // Without a file name the window opens, and the hover, list and drag options have no effect.
  if (out.empty()) {
    AppConfig config;
    config.title = "界面控件一览";
    AppRunner app(tree, config);
    if (!app.open()) return 1;
    return app.run();
  }
  HeadlessDriver driver(tree);
  // The containers need a frame to lay out their children before any rectangle is read below.
  driver.frame();
  if (drag && g_tabs) {
    g_tabs->set_current_tab(2);
    // The page has only just become the current one, so it gets a frame of its own before its
    // cards and slots are measured.
    driver.frame();
    Node* page = g_tabs->get_tab_control(2);
    auto* cards = dynamic_cast<Control*>(page->get_child(1));
    auto* slots = dynamic_cast<Control*>(page->get_child(2));
    auto centre = [](Node* n) { return dynamic_cast<Control*>(n)->get_global_rect().get_center(); };
    // Queues the press, the moves and perhaps the release, then runs one frame for all of them.
    // Without the release the button stays down and the drag is still under way when the picture
    // is taken.
    auto drag_to = [&](Vec2 from, Vec2 to, bool drop) {
      tree.push_input(InputEvent::mouse_button(from, MouseButton::Left, true));
      // Moves at a quarter, half, three quarters and the full way, so the pointer travels from the
      // card instead of jumping to the target.
      for (int k = 1; k <= 4; ++k) tree.push_input(InputEvent::mouse_motion(from.lerp(to, k / 4.0f), {}));
      if (drop) tree.push_input(InputEvent::mouse_button(to, MouseButton::Left, false));
      driver.frame();
    };
    drag_to(centre(cards->get_child(0)), centre(slots->get_child(0)), true);

    // Left unreleased, so it has to be the last drag. The offset of 10, 12 holds the third card a
    // little off the middle of the second slot.
    drag_to(centre(cards->get_child(2)), centre(slots->get_child(1)) + Vec2(10, 12), false);
  }
  if (open_list && g_option) driver.click(g_option->get_global_rect().get_center());
  if (hover) {
    // Done after the other options, so the pointer rests here in the picture; together with the
    // drag option, this moves the card still being held.
    tree.push_input(InputEvent::mouse_motion(hover_at, {}));
    driver.frame();
  }
  // Picture and view have the same size, so hover coordinates match pixels in the saved file.
  if (!capture_png(tree, out, 1280, 720, Vec2{1280, 720})) return 1;
  std::printf("ui_gallery: saved %s\n", out.c_str());
  return 0;
}
