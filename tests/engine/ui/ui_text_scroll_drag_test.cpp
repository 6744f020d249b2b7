// Rich text markup, scroll areas (wheel and finger) and drag and drop.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/widgets.hpp"
#include "support/ui_fixture.hpp"

using namespace engine;

// Drives rich text, scroll areas and drag and drop through synthetic pointer input, then compares
// positions, payloads and signal counts with values worked out from fixed rectangles. The markup
// table needs no window: it parses a string and checks the runs one by one. The scroll tests share
// a list builder, so their expected offsets rest on one row height and gap. In the drag tests the
// card supplies a typed map, the GUI carries it, and the slot first judges it and then records it
// with the drop point.
class UiScrollDrag : public UiFixture {};

// --- markup ---

namespace {

// The defaults describe a plain white run, so an unstyled run needs only its text. Initialisation
// is by position, which is why a centred run has to spell out its colour, bold and italic before
// it.
struct Expect {
  std::string text;
  const char* color = "#ffffff";
  bool bold = false, italic = false, center = false;
};

struct MarkupCase {
  const char* markup;
  std::vector<Expect> spans;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its markup rather
// than the raw bytes of the struct.
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << c.markup; }

class Markup : public ::testing::TestWithParam<MarkupCase> {};

}  // namespace

TEST_P(Markup, SplitsIntoRuns) {
  const MarkupCase& c = GetParam();
  auto spans = parse_bbcode(c.markup, Color::white());
  // This has to be fatal: the loop indexes the expected runs by the parsed count, and a longer
  // result would read past their end.
  ASSERT_EQ(spans.size(), c.spans.size()) << c.markup;
  for (size_t i = 0; i < spans.size(); ++i) {
    const Expect& e = c.spans[i];
    EXPECT_EQ(spans[i].text, e.text) << c.markup;
    EXPECT_EQ(spans[i].color, Color::from_html(e.color)) << c.markup << " run " << i;
    EXPECT_EQ(spans[i].bold, e.bold) << c.markup << " run " << i;
    EXPECT_EQ(spans[i].italic, e.italic) << c.markup << " run " << i;
    EXPECT_EQ(spans[i].center, e.center) << c.markup << " run " << i;
  }
}

// Styles nest and are restored: after the inner colour closes, 丙 goes back to #f8fcff, not to the
// default white. A tag that is not accepted stays as literal text and does not split the run, so
// [color=zz]字[/color] comes back as one white run, closing tag included.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    ::testing::Values(
        MarkupCase{"[b]粗[i]斜[/i][/b]平", {{"粗", "#ffffff", true}, {"斜", "#ffffff", true, true}, {"平"}}},
        MarkupCase{"[center]当前阵营：[color=#ff5555]红队[/color]。[/center]",
                   {{"当前阵营：", "#ffffff", false, false, true},
                    {"红队", "#ff5555", false, false, true},
                    {"。", "#ffffff", false, false, true}}},
        MarkupCase{"[color=#f8fcff]甲[color=#ffd76a]乙[/color]丙[/color]",
                   {{"甲", "#f8fcff"}, {"乙", "#ffd76a"}, {"丙", "#f8fcff"}}},
        MarkupCase{"[color=#ffd76a80]半透明[/color]", {{"半透明", "#ffd76a80"}}},
        // Closing an outer tag closes the inner one; the stray closing tag after it is plain text.
        MarkupCase{"[b]x[i]y[/b]z[/i]", {{"x", "#ffffff", true}, {"y", "#ffffff", true, true}, {"z[/i]"}}},
        MarkupCase{"[url=https://x]链接[/url]", {{"[url=https://x]链接[/url]"}}},
        MarkupCase{"[color=zz]字[/color]", {{"[color=zz]字[/color]"}}},
        MarkupCase{"[/b]孤立", {{"[/b]孤立"}}},
        MarkupCase{"[b=1]不对[/b]", {{"[b=1]不对[/b]"}}},
        MarkupCase{"[[b]x", {{"["}, {"x", "#ffffff", true}}},
        MarkupCase{"未闭合 [b", {{"未闭合 [b"}}},
        MarkupCase{"a [b]b", {{"a "}, {"b", "#ffffff", true}}}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(UiScrollDrag, RichTextWrapsFitsAndScrolls) {
  // The second line holds no space, so wrapping it means breaking inside the run of x's.
  auto* box = add<RichTextLabel>(Rect2(0, 0, 400, 60), "[center]第一行[/center]\n" + std::string(60, 'x'));
  float wide = box->get_content_height();
  box->set_size({120, 60});
  float narrow = box->get_content_height();
  EXPECT_GT(narrow, wide) << "a narrower box wraps into more lines";
  // Read after the box was narrowed: tags are gone, the written newline stays, and wrapping has
  // added no line breaks of its own.
  EXPECT_EQ(box->get_parsed_text(), "第一行\n" + std::string(60, 'x'));

  // Fitting content makes it as tall as its lines, inside a box that asks for it.
  auto* column = add<VBoxContainer>(Rect2(500, 0, 200, 10));
  auto* fit = column->make_child<RichTextLabel>("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
  // The column is only 10 high, so a label taller than 40 shows that its height comes from its
  // text, wrapped in the width the column gives it. The size is read without running a frame
  // first.
  fit->set_fit_content(true);
  EXPECT_GT(fit->get_size().y, 40.0f);
  EXPECT_FLOAT_EQ(fit->get_size().y, std::ceil(fit->get_content_height()));

  box->set_scroll_active(true);
  // The wheel checks below mean nothing without a scroll range, so the test stops here if the text
  // fits.
  ASSERT_GT(box->get_v_scroll_max(), 0.0f);
  wheel({60, 30}, true);
  EXPECT_GT(box->get_v_scroll(), 0.0f);
  // Far more steps than the text needs, to show that the offset stops exactly at the maximum.
  for (int i = 0; i < 40; ++i) wheel({60, 30}, true);
  EXPECT_FLOAT_EQ(box->get_v_scroll(), box->get_v_scroll_max());
}

// --- scroll area ---

namespace {

// Borrowed pointers: the controls belong to the parent passed to the builder and live as long as
// it does.
struct ScrollList {
  ScrollContainer* scroll;
  std::vector<Button*> rows;
};

ScrollList make_list(Control* parent, int rows) {
  ScrollList l;
  l.scroll = parent->make_child<ScrollContainer>();
  l.scroll->set_rect(Rect2(100, 100, 200, 100));
  auto* col = l.scroll->make_child<VBoxContainer>();
  col->set_separation(4);
  for (int i = 0; i < rows; ++i) {
    auto* b = col->make_child<Button>("第" + std::to_string(i + 1) + "行");
    b->set_custom_minimum_size({0, 48});
    l.rows.push_back(b);
  }
  return l;
}

}  // namespace

TEST_F(UiScrollDrag, WheelScrollsTheAreaEvenOverItsButtons) {
  ScrollList l = make_list(screen, 10);  // 10 rows of 48 with 9 gaps of 4: 516 high
  // The range is the content height less the visible height: 516 - 100 = 416.
  EXPECT_FLOAT_EQ(l.scroll->get_v_scroll_max(), 416.0f);
  wheel({150, 150}, true);
  EXPECT_FLOAT_EQ(l.scroll->get_v_scroll(), 48.0f);
  // The area's top, plus the row's place in the column, less the offset: 156.
  EXPECT_FLOAT_EQ(l.rows[2]->get_global_rect().position.y, 100 + 104 - 48);
  // A click lands on what is shown there now: row 3 spans 156..204 on screen.
  int presses = 0;
  l.rows[2]->pressed.connect([&] { ++presses; });
  driver.click({150, 170});
  EXPECT_EQ(presses, 1);
  // Rows scrolled out of the area take no clicks through its clip.
  int hidden_presses = 0;
  l.rows[0]->pressed.connect([&] { ++hidden_presses; });
  // Row 1 now spans 52..100 on screen, so y = 95 is inside the button's own rectangle but above
  // the area's top edge at 100.
  driver.click({150, 95});
  EXPECT_EQ(hidden_presses, 0);
  wheel({150, 150}, false);
  // The first step up already returns the offset from 48 to 0; the second must not take it below
  // zero.
  wheel({150, 150}, false);
  EXPECT_FLOAT_EQ(l.scroll->get_v_scroll(), 0.0f);
}

TEST_F(UiScrollDrag, WheelAtTheEndGoesOnToTheParents) {
  auto* panel = add<Control>(Rect2(0, 0, 600, 400));
  int outer = 0;
  panel->gui_input.connect([&](const InputEvent& e) {
    // Only the pressed half of a step counts, so a press and release pair cannot be counted twice.
    if (e.type == InputType::MouseButton && e.button == MouseButton::WheelUp && e.pressed) ++outer;
  });
  ScrollList l = make_list(panel, 10);
  wheel({150, 150}, false);
  EXPECT_EQ(outer, 1) << "already at the top: the step is not the area's to take";
  wheel({150, 150}, true);
  // The step down before it moved the list off the top, so this step up has something to scroll.
  // The area uses it and the panel's count stays at 1.
  wheel({150, 150}, false);
  EXPECT_EQ(outer, 1);
}

TEST_F(UiScrollDrag, FingerDragScrollsAndCancelsThePressedRow) {
  ScrollList l = make_list(screen, 10);
  int presses = 0, downs = 0;
  l.rows[1]->pressed.connect([&] { ++presses; });
  l.rows[1]->button_down.connect([&] { ++downs; });
  // The finger lands on row 2, at 152..200, and travels up 60, which scrolls the list by the same
  // 60. The button goes down at the touch, before the movement shows that it is a drag, so the
  // press has to be withdrawn later.
  drag({150, 160}, {150, 100}, 6, /*touch=*/true);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(presses, 0) << "the drag belonged to the scroll area";
  EXPECT_FLOAT_EQ(l.scroll->get_v_scroll(), 60.0f);
  // A mouse drag is not a scroll; a small finger wobble is still a tap.
  drag({150, 160}, {150, 100}, 6, false);
  EXPECT_FLOAT_EQ(l.scroll->get_v_scroll(), 60.0f);
  int tap = 0;
  l.rows[2]->pressed.connect([&] { ++tap; });
  drag({150, 170}, {150, 167}, 2, true);  // row 3 now spans 144..192 on screen
  EXPECT_EQ(tap, 1);
  EXPECT_FLOAT_EQ(l.scroll->get_v_scroll(), 60.0f);
}

// --- drag and drop ---

namespace {

// A card that hands over its fighter path, with a preview centred on the pointer.
class Card : public Button {
 public:
  explicit Card(std::string path) : Button("卡片"), path_(std::move(path)) {}
  // An empty path returns a nil value, which means there is nothing to drag. Otherwise the map's
  // "type" and "actor_path" keys are the contract with the slot below, and both sides must change
  // together.
  Value _get_drag_data(Vec2) override {
    if (path_.empty()) return Value();
    auto preview = std::make_unique<ColorRect>(Color(0.12f, 0.16f, 0.23f, 0.9f), "Preview");
    // The rectangle is relative to the pointer, so minus half of 84 centres it. With the pointer
    // at (450, 140) its corner is at (408, 98).
    preview->set_rect(Rect2(-42, -42, 84, 84));
    preview->set_mouse_filter(MouseFilter::Stop);  // the router makes it transparent anyway
    set_drag_preview(std::move(preview));
    return Value(ValueMap{{"type", Value("actor_entry")}, {"actor_path", Value(path_)}});
  }

 private:
  std::string path_;
};

// A slot that takes actor entries and records them.
class Slot : public Panel {
 public:
  std::vector<std::pair<std::string, Vec2>> drops;
  bool accepting = true;
  // Decides without changing anything; the recording is left to the drop handler. The flag lets a
  // test refuse a payload whose type would fit.
  bool _can_drop_data(Vec2, const Value& data) const override {
    return accepting && data.as_map().get("type").as_string() == "actor_entry";
  }
  void _drop_data(Vec2 at, const Value& data) override {
    drops.emplace_back(data.as_map().get("actor_path").as_string(), at);
  }
};

}  // namespace

TEST_F(UiScrollDrag, DragAndDropCarriesThePayloadToATarget) {
  auto* card = add<Card>(Rect2(100, 100, 100, 100), "data/actors/brolo");
  auto* slot = add<Slot>(Rect2(400, 100, 100, 100));
  int card_presses = 0;
  card->pressed.connect([&] { ++card_presses; });
  std::vector<bool> ended;
  gui().drag_ended.connect([&](bool ok) { ended.push_back(ok); });

  press({150, 150});
  // Ten pixels are enough to turn the press into a drag; the (3, 2) wobble in the next test is
  // not.
  move({160, 150});
  ASSERT_TRUE(gui().is_dragging());
  Control* preview = gui().get_drag_preview();
  ASSERT_NE(preview, nullptr);
  move({450, 140});
  EXPECT_EQ(preview->get_global_rect(), Rect2(408, 98, 84, 84)) << "centred on the pointer";
  EXPECT_EQ(gui().control_at({450, 140}), slot) << "the preview never takes the pointer";
  release({450, 140});
  ASSERT_EQ(slot->drops.size(), 1u);
  EXPECT_EQ(slot->drops[0].first, "data/actors/brolo");
  // (450, 140) on screen, less the slot's corner at (400, 100).
  EXPECT_EQ(slot->drops[0].second, Vec2(50, 40)) << "the drop point is in the target's coordinates";
  EXPECT_EQ(card_presses, 0) << "a drag is not a click";
  EXPECT_EQ(ended, (std::vector<bool>{true}));
  EXPECT_FALSE(gui().is_dragging());
  // The drag is over at the release, but the preview is checked only after a frame has run. The
  // local pointer to it must not be used beyond this point.
  driver.frame();
  EXPECT_EQ(gui().get_drag_preview(), nullptr);
}

TEST_F(UiScrollDrag, DropsOutsideAnyTargetOrRefusedAreIgnored) {
  auto* card = add<Card>(Rect2(100, 100, 100, 100), "data/actors/brolo");
  auto* slot = add<Slot>(Rect2(400, 100, 100, 100));
  std::vector<bool> ended;
  gui().drag_ended.connect([&](bool ok) { ended.push_back(ok); });
  // Nothing was placed at the release point. This drag and the refused one below each still report
  // their end once, with false.
  drag({150, 150}, {800, 500});
  slot->accepting = false;
  drag({150, 150}, {450, 150});
  EXPECT_TRUE(slot->drops.empty());
  EXPECT_EQ(ended, (std::vector<bool>{false, false}));
  // Below the threshold it stays a click; a card without a payload starts no drag.
  int presses = 0;
  card->pressed.connect([&] { ++presses; });
  drag({150, 150}, {153, 152}, 2);
  EXPECT_EQ(presses, 1);
  auto* empty = add<Card>(Rect2(100, 300, 100, 100), "");
  drag({150, 350}, {450, 150});
  EXPECT_FALSE(gui().is_dragging());
  EXPECT_TRUE(slot->drops.empty());
  (void)empty;
}

TEST_F(UiScrollDrag, DragsStartUnderAFingerToo) {
  add<Card>(Rect2(100, 100, 100, 100), "data/actors/agent");
  auto* slot = add<Slot>(Rect2(400, 100, 100, 100));
  // No scroll area lies around this card, so the finger's movement is free to become a drag
  // instead of a scroll.
  drag({150, 150}, {450, 150}, 5, /*touch=*/true);
  ASSERT_EQ(slot->drops.size(), 1u);
  EXPECT_EQ(slot->drops[0].first, "data/actors/agent");
}

TEST_F(UiScrollDrag, VeiledTargetsTakeNoDrops) {
  add<Card>(Rect2(100, 100, 100, 100), "data/actors/brolo");
  auto* area = add<Control>(Rect2(380, 80, 200, 200));
  // The holder itself must not catch the pointer. Its child slot lands at (400, 100) on screen,
  // the same place as in the other drop tests.
  area->set_mouse_filter(MouseFilter::Ignore);
  auto* slot = area->make_child<Slot>();
  slot->set_rect(Rect2(20, 20, 100, 100));
  // The payload fits and the slot is accepting, so the empty drop list comes down to this veil,
  // made after the slot as its later sibling.
  area->make_child<Veil>();
  drag({150, 150}, {450, 150});
  EXPECT_TRUE(slot->drops.empty());
}
