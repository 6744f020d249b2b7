// The value and text controls, driven by input: slider drags, number input
// snapping, text field editing, drop-down, tabs, the confirmation dialog.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <functional>

#include "engine/ui/dialog.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/range.hpp"
#include "support/ui_fixture.hpp"

using namespace engine;

class UiControls : public UiFixture {
 protected:
  // The whole string goes out as one text event, so a field raises text_changed once per call:
  // type("碰碰") adds two characters but a single entry to a list of changes.
  void type(const std::string& utf8) {
    tree.push_input(InputEvent::text_input(utf8));
    driver.frame();
  }
  void key(int code) {
    driver.key(code);
    driver.frame();
  }
};

namespace {

// Both x values count from the slider's left edge; the test adds the 100 where the slider sits.
// expected_changed compares the value after the drag with the 50 held before the press.
struct SliderCase {
  const char* what;
  float press_x, release_x;  // in the slider's coordinates
  double expected_value;
  bool expected_changed;
};

}  // namespace

TEST_F(UiControls, SliderDragEndedSaysWhetherTheValueChanged) {
  // The slider is 218 wide and its grabber's centre travels from 9 to 209, so two units make one
  // value. Releasing at 159 gives (159 - 9) / 2 = 75, pressing at 59 gives 25, and 400 lies past
  // the end, so the value is held at 100.
  const SliderCase cases[] = {
      {"drag from the grabber to three quarters", 109, 159, 75, true},
      {"press on the grabber and let go there", 109, 109, 50, false},
      {"wander off and come back to the start", 109, 109 + 0.0f, 50, false},
      {"press on the track jumps there", 59, 59, 25, true},
      {"drag past the end stops at the maximum", 109, 400, 100, true},
  };
  for (const SliderCase& c : cases) {
    auto* s = add<HSlider>(Rect2(100, 100, 218, 24));
    s->set_range(0, 100, 1);
    s->set_value(50);  // the grabber sits at x = 9 + 100
    std::vector<bool> ended;
    int started = 0;
    s->drag_started.connect([&] { ++started; });
    s->drag_ended.connect([&](bool changed) { ended.push_back(changed); });
    Vec2 from(100 + c.press_x, 112.0f), to(100 + c.release_x, 112.0f);
    press(from);
    // All cases pass through x = 260, which is 160 in the slider and a value near 75. A drag that
    // ends back at 109 has therefore changed the value on its way, and drag_ended must still
    // report false.
    move(Vec2(260, 112));
    move(to);
    release(to);
    EXPECT_EQ(started, 1) << c.what;
    EXPECT_DOUBLE_EQ(s->get_value(), c.expected_value) << c.what;
    ASSERT_EQ(ended.size(), 1u) << c.what;
    EXPECT_EQ(ended[0], c.expected_changed) << c.what;
    s->detach_and_free();
    driver.frame();
  }
}

// The event carries the value as stored, not as passed: 0.04 comes out as the minimum 0.1 and 25
// as the maximum 10. The 3.0 set without a signal leaves no entry.
TEST_F(UiControls, SliderStepsAndSettingWithoutTheEvent) {
  auto* s = add<HSlider>(Rect2(0, 0, 218, 24));
  s->set_range(0.1, 10.0, 0.1);
  std::vector<double> seen;
  s->value_changed.connect([&](double v) { seen.push_back(v); });
  s->set_value(1.5);
  // The comparison is exact: 0.1 + 14 * 0.1 summed in doubles can miss 1.5 in the last bits, and
  // code comparing with == would then fail.
  EXPECT_EQ(s->get_value(), 1.5) << "exactly, with no binary noise, so equality tests hold";
  s->set_value_no_signal(3.0);
  s->set_value(0.04);
  s->set_value(25);
  EXPECT_EQ(seen, (std::vector<double>{1.5, 0.1, 10.0}));
}

// A bar is handed the same value every frame, and sometimes a new range
// between: the value given again is snapped to the range as it is now.
TEST_F(UiControls, AValueHandedAgainIsSnappedToTheRangeAsItIsNow) {
  struct Case {
    const char* what;
    double min, max, step;
    double value;
    double min2, max2, step2;
  };
  // Under step 1, 57.4 is held as 57; a maximum of 50 then makes it 50, and a step of 10 makes it
  // 60. A step of 0 means none, so 57.4 stays as it is until step 5 turns it into 55. A minimum of
  // 20 lifts 12.5 to 20, and a maximum of 40 leaves it alone.
  const Case cases[] = {
      {"a smaller maximum", 0, 100, 1, 57.4, 0, 50, 1},
      {"a coarser step", 0, 100, 1, 57.4, 0, 100, 10},
      {"a step given where there was none", 0, 100, 0, 57.4, 0, 100, 5},
      {"a minimum above the value", 0, 100, 0, 12.5, 20, 100, 0},
      {"a range that leaves the value as it was", 0, 100, 0, 12.5, 0, 40, 0},
  };
  for (const Case& c : cases) {
    auto* bar = add<ProgressBar>(Rect2(0, 0, 100, 10));
    bar->set_range(c.min, c.max, c.step);
    bar->set_value(c.value);
    // Handing over the same value twice is the every-frame case: a shortcut for a repeated value
    // must not outlive a change of the range.
    bar->set_value(c.value);
    bar->set_range(c.min2, c.max2, c.step2);
    std::vector<double> seen;
    // Connected only after set_range, so the change made by the new range is not recorded; an
    // entry here could come only from the set_value below.
    bar->value_changed.connect([&](double v) { seen.push_back(v); });
    bar->set_value(c.value);
    auto* fresh = add<ProgressBar>(Rect2(0, 20, 100, 10));
    fresh->set_range(c.min2, c.max2, c.step2);
    fresh->set_value(c.value);
    EXPECT_EQ(bar->get_value(), fresh->get_value()) << c.what;
    EXPECT_EQ(bar->snapped(c.value), fresh->snapped(c.value)) << c.what;
    EXPECT_TRUE(seen.empty()) << "set_range re-snapped it already: " << c.what;
    bar->detach_and_free();
    fresh->detach_and_free();
    driver.frame();
  }
}

namespace {

struct SpinCase {
  const char* what;
  double min, max, step;
  const char* typed;
  double expected;
  const char* shown_after_enter;
};

}  // namespace

TEST_F(UiControls, NumberInputSnapsAndClampsWhileTyping) {
  // Counted from the minimum, 132 with step 5 from 10 is (132 - 10) / 5 = 24.4 steps, rounded to
  // 24, which gives 10 + 120 = 130. With step 0.01 from 0.1, 1.234 is 113.4 steps and becomes
  // 1.23. Text that is no number leaves the 50 set beforehand.
  const SpinCase cases[] = {
      {"132 with step 10 from 0", 0, 300, 10, "132", 130, "130%"},
      {"132 with step 5 from 10", 10, 300, 5, "132", 130, "130%"},
      {"above the maximum", 0, 300, 1, "450", 300, "300%"},
      {"below the minimum", 0, 300, 1, "-20", 0, "0%"},
      {"decimals follow the step", 0.1, 3.0, 0.01, "1.234", 1.23, "1.23%"},
      {"typed with the suffix", 0, 300, 1, "77%", 77, "77%"},
      {"not a number keeps the value", 0, 300, 1, "abc", 50, "50%"},
  };
  for (const SpinCase& c : cases) {
    auto* spin = add<SpinBox>(Rect2(100, 100, 160, 40));
    spin->set_range(c.min, c.max, c.step);
    spin->set_suffix("%");
    spin->set_value(50);
    std::vector<double> changes;
    spin->value_changed.connect([&](double v) { changes.push_back(v); });
    driver.click({120, 120});
    LineEdit* field = spin->get_line_edit();
    ASSERT_TRUE(field->has_focus()) << c.what;
    // Focusing the field selects its text, so typing replaces it.
    for (char ch : std::string(c.typed)) type(std::string(1, ch));
    EXPECT_DOUBLE_EQ(spin->get_value(), c.expected) << c.what;
    EXPECT_EQ(field->get_text(), c.typed) << "the field keeps what was typed until editing ends: " << c.what;
    // Enter ends the edit: only now does the value with its suffix replace the typed text, so
    // "132" turns into "130%".
    key(SDLK_RETURN);
    EXPECT_EQ(field->get_text(), c.shown_after_enter) << c.what;
    // "abc" leaves the value at 50, so no event is required there. Elsewhere just the last event
    // is checked, since the text arrives one character at a time and values on the way, such as 45
    // before 450, may be raised too.
    if (c.expected != 50) {
      ASSERT_FALSE(changes.empty()) << c.what;
      EXPECT_DOUBLE_EQ(changes.back(), c.expected) << c.what;
    }
    spin->detach_and_free();
    driver.frame();
  }
}

TEST_F(UiControls, NumberInputArrowsStepAndLeavingTheFieldShowsTheValue) {
  auto* spin = add<SpinBox>(Rect2(100, 100, 160, 40));
  spin->set_range(0, 300, 10);
  spin->set_value(100);
  // The spin box covers x 100 to 260 and y 100 to 140, so x = 255 is on the arrows, with y = 105
  // in the upper half and 135 in the lower. One step up from 100 gives 110, and two down from
  // there give 90.
  driver.click({260 - 5, 105});  // upper arrow
  EXPECT_DOUBLE_EQ(spin->get_value(), 110);
  driver.click({260 - 5, 135});  // lower arrow
  driver.click({260 - 5, 135});
  EXPECT_DOUBLE_EQ(spin->get_value(), 90);
  EXPECT_EQ(spin->get_line_edit()->get_text(), "90");
  // Typing, then clicking elsewhere, ends the edit like Enter does.
  driver.click({120, 120});
  key(SDLK_END);  // ends the selection, the caret after "90"
  type("5");
  EXPECT_DOUBLE_EQ(spin->get_value(), 300) << "905 clamps to the maximum";
  driver.click({900, 600});
  EXPECT_EQ(spin->get_line_edit()->get_text(), "300");
}

TEST_F(UiControls, TextFieldTakesChineseTextAndEditingKeys) {
  auto* field = add<LineEdit>(Rect2(100, 100, 300, 40));
  field->set_placeholder("输入阵容名称");
  std::vector<std::string> changes, submits;
  field->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
  field->text_submitted.connect([&](const std::string& t) { submits.push_back(t); });
  type("碰");  // no focus yet: ignored
  EXPECT_EQ(field->get_text(), "");
  driver.click({200, 120});
  type("碰碰");
  type("队");
  EXPECT_EQ(field->get_text(), "碰碰队");
  key(SDLK_LEFT);
  key(SDLK_BACKSPACE);
  EXPECT_EQ(field->get_text(), "碰队") << "Backspace removes one whole character before the caret";
  key(SDLK_HOME);
  type("乱");
  EXPECT_EQ(field->get_text(), "乱碰队");
  key(SDLK_END);
  key(SDLK_DELETE);  // nothing after the caret
  key(SDLK_RETURN);
  EXPECT_EQ(changes, (std::vector<std::string>{"碰碰", "碰碰队", "碰队", "乱碰队"}));
  EXPECT_EQ(submits, (std::vector<std::string>{"乱碰队"}));
  // The limit counts characters, not bytes: three are there already, so one of the three typed
  // fits and the rest are dropped. Enter did not take the focus away, or this text would not
  // arrive.
  field->set_max_length(4);
  type("斗斗斗");
  EXPECT_EQ(field->get_text(), "乱碰队斗");
}

TEST_F(UiControls, TextFieldSelectsAllByCtrlAOrADoubleClickAndTypingReplacesIt) {
  struct Case {
    const char* what;
    std::function<void()> gesture;  // after a click in the middle of "碰碰队"
    const char* expected;
  } cases[] = {
      {"Ctrl+A", [&] { driver.key(SDLK_a, true, false, true); driver.frame(); }, "Alpha"},
      {"a double click", [&] { press({250, 120}, MouseButton::Left, true); release({250, 120}); }, "Alpha"},
      {"Home", [&] { key(SDLK_HOME); }, "Alpha碰碰队"},
      {"End", [&] { key(SDLK_END); }, "碰碰队Alpha"},
      {"a plain a key", [&] { key(SDLK_a); }, "碰Alpha碰队"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* field = add<LineEdit>(Rect2(100, 100, 300, 40), "碰碰队");
    field->set_align(HAlign::Center);
    // The field spans x 100 to 400 and its text is centred, so x = 250 hits the middle character
    // and sets the caret before it. The plain a key shows this: a key event inserts no text, so
    // "Alpha" lands between the two 碰.
    driver.click({250, 120});
    ASSERT_TRUE(field->has_focus());
    c.gesture();
    type("Alpha");
    EXPECT_EQ(field->get_text(), c.expected);
    field->detach_and_free();
  }
}

TEST_F(UiControls, TypedKeysDoNotReachTheScreenShortcuts) {
  struct Shortcuts : Node {
    int keys = 0;
    void _unhandled_input(InputEvent& e) override {
      if (e.type == InputType::Key && e.pressed) ++keys;
    }
  };
  auto* shortcuts = tree.root()->make_child<Shortcuts>();
  auto* field = add<LineEdit>(Rect2(100, 100, 300, 40));
  driver.click({200, 120});
  // This is a key event without a text event, so the count stays at 0 only if the focused field
  // takes the key itself.
  key('`');
  key(SDLK_BACKSPACE);
  EXPECT_EQ(shortcuts->keys, 0);
  key(SDLK_ESCAPE);
  EXPECT_EQ(shortcuts->keys, 1) << "Escape gives up the focus and still reaches the screen";
  EXPECT_FALSE(field->has_focus());
}

TEST_F(UiControls, DropDownChoosesAnEntryAndClosesOnAPressOutside) {
  auto* opt = add<OptionButton>(Rect2(100, 100, 200, 40));
  opt->add_item("1v1地图");
  // The second argument is the entry's id. item_selected carries the index, 1 for this entry,
  // while get_selected_id returns the 7.
  opt->add_item("多人地图", 7);
  std::vector<int> chosen;
  opt->item_selected.connect([&](int i) { chosen.push_back(i); });
  EXPECT_EQ(opt->get_text(), "1v1地图");
  driver.click({150, 120});
  ASSERT_TRUE(opt->is_list_open());
  auto entries = opt->get_list_buttons();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_GE(entries[0]->get_global_rect().position.y, 140.0f) << "the list opens below the button";
  driver.click(entries[1]->get_global_rect().get_center());
  EXPECT_FALSE(opt->is_list_open());
  EXPECT_EQ(chosen, (std::vector<int>{1}));
  EXPECT_EQ(opt->get_selected_id(), 7);
  EXPECT_EQ(opt->get_text(), "多人地图");

  driver.click({150, 120});
  ASSERT_TRUE(opt->is_list_open());
  driver.click({900, 600});
  EXPECT_FALSE(opt->is_list_open());
  EXPECT_EQ(chosen.size(), 1u);
  opt->select(0);
  EXPECT_EQ(chosen.size(), 1u) << "select raises nothing";
}

TEST_F(UiControls, TabsShowOnePageAtATime) {
  auto* tabs = add<TabContainer>(Rect2(0, 0, 600, 400));
  auto* sound = tabs->make_child<Control>("Sound");
  auto* params = tabs->make_child<Control>("Params");
  tabs->set_tab_title(0, "音效设置");
  tabs->set_tab_title(1, "参数设置");
  std::vector<int> changes;
  tabs->tab_changed.connect([&](int i) { changes.push_back(i); });
  tabs->get_size();  // lay out
  EXPECT_TRUE(sound->is_visible());
  EXPECT_FALSE(params->is_visible());
  driver.click(tabs->get_tab_rect(1).get_center());
  EXPECT_EQ(tabs->get_current_tab(), 1);
  EXPECT_EQ(changes, (std::vector<int>{1}));
  tabs->get_size();
  EXPECT_FALSE(sound->is_visible());
  EXPECT_TRUE(params->is_visible());
  EXPECT_GT(params->get_rect().position.y, tabs->get_tab_rect(1).end().y - 1.0f) << "pages sit below the tabs";
}

TEST_F(UiControls, ConfirmationDialogAnswers) {
  struct Case {
    const char* answer;
    std::string expected;
  };
  const Case cases[] = {{"保存", "confirmed"}, {"不保存", "custom discard"}, {"取消", "canceled"}};
  for (const Case& c : cases) {
    auto* behind = add<Button>(Rect2(0, 0, 1280, 720), "背景");
    int behind_presses = 0;
    behind->pressed.connect([&] { ++behind_presses; });
    auto* dlg = screen->make_child<ConfirmationDialog>();
    dlg->set_title("未保存的设置");
    dlg->set_text("当前设置还没有保存。要先保存再离开吗？");
    dlg->set_ok_text("保存");
    dlg->set_cancel_text("取消");
    // "discard" is the action name that custom_action hands over; the handler below logs it as
    // "custom discard".
    Button* discard = dlg->add_button("不保存", "discard");
    std::vector<std::string> got;
    dlg->confirmed.connect([&] { got.push_back("confirmed"); });
    dlg->canceled.connect([&] { got.push_back("canceled"); });
    dlg->custom_action.connect([&](StringName a) { got.push_back("custom " + a.str()); });
    driver.click({20, 20});
    EXPECT_EQ(behind_presses, 1) << "hidden at first";
    dlg->popup_centered();
    driver.click({20, 20});
    EXPECT_EQ(behind_presses, 1) << "the veil catches clicks behind it";
    Button* target = std::string(c.answer) == "保存"     ? dlg->get_ok_button()
                     : std::string(c.answer) == "不保存" ? discard
                                                         : dlg->get_cancel_button();
    EXPECT_EQ(target->get_text(), c.answer);
    // Answers in order: OK, the added one, Cancel.
    EXPECT_LT(dlg->get_ok_button()->get_global_rect().position.x, discard->get_global_rect().position.x);
    EXPECT_LT(discard->get_global_rect().position.x, dlg->get_cancel_button()->get_global_rect().position.x);
    driver.click(target->get_global_rect().get_center());
    // An answer raises its own event and none of the others, and each of the three closes the
    // dialog, the added button included.
    EXPECT_EQ(got, (std::vector<std::string>{c.expected})) << c.answer;
    EXPECT_FALSE(dlg->is_visible());
    driver.click({20, 20});
    EXPECT_EQ(behind_presses, 2) << "closed, it no longer blocks";
    dlg->detach_and_free();
    behind->detach_and_free();
    driver.frame();
  }
}
