// Input routing and buttons, driven through the headless driver: who gets a
// press, bubbling by mouse filter, draw order, veils, hover, focus, the
// unhandled-input fallback, and the button's events.
#include <gtest/gtest.h>

#include "engine/core/node2d.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "support/ui_fixture.hpp"

using namespace engine;

// Adds nothing to the fixture. The tests gather events in the fixture's `log` in the order they
// arrive, so one comparison checks both which events fire and their sequence.
class UiInput : public UiFixture {};

namespace {

// Records every unhandled event that reaches it.
class Catcher : public Node {
 public:
  // The log is borrowed and must outlive the node. Only presses are written, so a full click or
  // key stroke leaves at most one line.
  explicit Catcher(std::vector<std::string>* log) : Node("Catcher"), log_(log) {}
  void _unhandled_input(InputEvent& e) override {
    if (e.type == InputType::MouseButton && e.pressed) log_->push_back("unhandled press");
    if (e.type == InputType::Key && e.pressed) log_->push_back("unhandled key");
  }

 private:
  std::vector<std::string>* log_;
};

// Each handler keeps its own copy of the tag, since the string passed in is often a temporary, but
// refers to the log itself, which must therefore outlive the button's events.
void record(Button* b, std::vector<std::string>& log, const std::string& tag) {
  b->button_down.connect([&log, tag] { log.push_back(tag + " down"); });
  b->button_up.connect([&log, tag] { log.push_back(tag + " up"); });
  b->pressed.connect([&log, tag] { log.push_back(tag + " pressed"); });
  b->toggled.connect([&log, tag](bool on) { log.push_back(tag + (on ? " toggled on" : " toggled off")); });
}

using Log = std::vector<std::string>;

}  // namespace

TEST_F(UiInput, PressDownComesBeforePressedAndOnlyAReleaseInsidePresses) {
  auto* b = add<Button>(Rect2(100, 100, 120, 40), "开始");
  record(b, log, "b");
  press({110, 110});
  EXPECT_EQ(log, (Log{"b down"}));
  EXPECT_TRUE(b->is_held_down());
  release({115, 115});
  EXPECT_EQ(log, (Log{"b down", "b up", "b pressed"}));

  // Dragged off before the release: down and up, but no press.
  log.clear();
  press({110, 110});
  move({400, 400});
  EXPECT_EQ(b->get_draw_state(), ButtonDrawState::Normal) << "held but not under the pointer";
  release({400, 400});
  EXPECT_EQ(log, (Log{"b down", "b up"}));
}

TEST_F(UiInput, DisabledButtonDoesNothingButStillShieldsWhatIsBehind) {
  // Both buttons have the same rectangle and the later one lies on top, so a click let through by
  // the disabled one would show up as "behind".
  auto* behind = add<Button>(Rect2(100, 100, 120, 40), "后面");
  auto* b = add<Button>(Rect2(100, 100, 120, 40), "禁用");
  record(behind, log, "behind");
  record(b, log, "b");
  b->pointer_pressed.connect([&](MouseButton, bool) { log.push_back("raw"); });
  b->set_disabled(true);
  driver.click({110, 110});
  driver.click({110, 110}, MouseButton::Right);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(b->get_draw_state(), ButtonDrawState::Disabled);
  b->set_disabled(false);
  driver.click({110, 110});
  EXPECT_EQ(log, (Log{"raw", "b down", "b up", "b pressed"}));
}

TEST_F(UiInput, ToggleModeFlipsOnClickAndCanBeSetWithoutTheEvent) {
  auto* t = add<Button>(Rect2(0, 0, 100, 40), "开关");
  t->set_toggle_mode(true);
  record(t, log, "t");
  driver.click({10, 10});
  EXPECT_TRUE(t->is_pressed());
  EXPECT_EQ(log, (Log{"t down", "t up", "t toggled on", "t pressed"}));
  log.clear();
  t->set_pressed_no_signal(false);
  EXPECT_FALSE(t->is_pressed());
  EXPECT_TRUE(log.empty());
  // Set from code, the button raises `toggled` alone; down, up and pressed belong to a real click.
  t->set_pressed(true);
  EXPECT_EQ(log, (Log{"t toggled on"}));
  EXPECT_EQ(t->get_draw_state(), ButtonDrawState::Pressed);
}

TEST_F(UiInput, CheckBoxesAndSwitchesAreButtonsThatRaisePressDown) {
  std::vector<Button*> kinds = {add<CheckBox>(Rect2(0, 0, 200, 40), "下次不再显示"),
                                add<CheckButton>(Rect2(0, 50, 200, 40), "启用")};
  for (Button* k : kinds) {
    int downs = 0;
    k->button_down.connect([&] { ++downs; });
    driver.click(k->get_global_rect().get_center());
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(k->is_pressed());
  }
}

TEST_F(UiInput, RightPressesAndDoubleClicksReachTheRawEventsOnly) {
  auto* tile = add<Button>(Rect2(0, 0, 100, 100));
  record(tile, log, "tile");
  // This raw event comes for the left and the right button alike and carries the double-click
  // flag. Down, up and pressed come only for buttons in the mask, which takes just the left one
  // until it is widened below.
  tile->pointer_pressed.connect([&](MouseButton b, bool dbl) {
    log.push_back(std::string(b == MouseButton::Right ? "right" : "left") + (dbl ? " double" : ""));
  });
  int raw_right = 0;
  tile->gui_input.connect([&](const InputEvent& e) {
    if (e.is_mouse_press(MouseButton::Right)) ++raw_right;
  });
  driver.click({50, 50}, MouseButton::Right);
  EXPECT_EQ(log, (Log{"right"})) << "a right press does not press a left-button button";
  EXPECT_EQ(raw_right, 1);
  log.clear();
  // The third argument marks the press as a double click. The button still treats it as an
  // ordinary press, so the usual three events follow the raw one.
  press({50, 50}, MouseButton::Left, true);
  release({50, 50});
  EXPECT_EQ(log, (Log{"left double", "tile down", "tile up", "tile pressed"}));
  // A mask that takes the right button makes it press too.
  log.clear();
  tile->set_button_mask(Button::mask_of(MouseButton::Left) | Button::mask_of(MouseButton::Right));
  driver.click({50, 50}, MouseButton::Right);
  EXPECT_EQ(log, (Log{"right", "tile down", "tile up", "tile pressed"}));
}

TEST_F(UiInput, VeilBlocksTheButtonBehindIt) {
  auto* b = add<Button>(Rect2(100, 100, 120, 40), "菜单");
  record(b, log, "b");
  // With the catcher in the tree, an empty log means that the veil stopped the event, not merely
  // that the button missed it.
  tree.root()->make_child<Catcher>(&log);
  auto* veil = screen->make_child<Veil>();
  driver.click({110, 110});
  tree.push_input(InputEvent::mouse_button({110, 110}, MouseButton::WheelDown, true));
  driver.frame();
  move({120, 120});
  EXPECT_TRUE(log.empty()) << "neither the button nor the unhandled handlers see the click";
  EXPECT_FALSE(b->is_hovered());
  veil->detach_and_free();
  driver.click({110, 110});
  EXPECT_EQ(log, (Log{"b down", "b up", "b pressed"}));
}

TEST_F(UiInput, MouseFilterStopPassIgnore) {
  auto* parent = add<Control>(Rect2(0, 0, 300, 300));
  auto* child = parent->make_child<Control>();
  child->set_rect(Rect2(0, 0, 100, 100));
  tree.root()->make_child<Catcher>(&log);
  parent->gui_input.connect([&](const InputEvent& e) {
    if (e.type == InputType::MouseButton && e.pressed) log.push_back("parent");
  });
  child->gui_input.connect([&](const InputEvent& e) {
    if (e.type == InputType::MouseButton && e.pressed) log.push_back("child");
  });
  struct Case {
    MouseFilter child_filter;
    MouseFilter parent_filter;
    Log expected;
  };
  // Stop takes the event and ends its way, Pass takes it and hands it on to the parent, and Ignore
  // hands it on without taking it. An event that nobody stops goes to the unhandled handlers: with
  // Pass on both, child, parent and catcher log in that order, and with Ignore on both only the
  // catcher does.
  const Case cases[] = {
      {MouseFilter::Stop, MouseFilter::Stop, {"child"}},
      {MouseFilter::Pass, MouseFilter::Stop, {"child", "parent"}},
      {MouseFilter::Ignore, MouseFilter::Stop, {"parent"}},
      {MouseFilter::Pass, MouseFilter::Pass, {"child", "parent", "unhandled press"}},
      {MouseFilter::Ignore, MouseFilter::Ignore, {"unhandled press"}},
  };
  for (const Case& c : cases) {
    log.clear();
    child->set_mouse_filter(c.child_filter);
    parent->set_mouse_filter(c.parent_filter);
    driver.click({50, 50});
    EXPECT_EQ(log, c.expected) << static_cast<int>(c.child_filter) << "/" << static_cast<int>(c.parent_filter);
  }
  // Accepting stops the bubbling even through passing controls.
  log.clear();
  child->set_mouse_filter(MouseFilter::Pass);
  // The parent is still set to Ignore by the last case, so what the accept holds back here is the
  // catcher's entry.
  child->gui_input.connect([&](const InputEvent&) { child->accept_event(); });
  driver.click({50, 50});
  EXPECT_EQ(log, (Log{"child"}));
}

TEST_F(UiInput, TopmostByLayerThenDrawOrderThenTreeOrder) {
  auto* first = add<Button>(Rect2(0, 0, 100, 100), "一");
  auto* second = add<Button>(Rect2(0, 0, 100, 100), "二");
  record(first, log, "first");
  record(second, log, "second");
  press({10, 10});
  EXPECT_EQ(log, (Log{"second down"})) << "later in the tree is on top";
  // Released outside the buttons, the press ends without `pressed`. It still raises an "up", hence
  // the clear that follows.
  release({500, 500});
  log.clear();
  first->set_z_index(5);
  press({10, 10});
  EXPECT_EQ(log, (Log{"first down"})) << "a higher draw order wins";
  release({500, 500});
  log.clear();
  auto* upper = tree.root()->make_child<CanvasLayer>("Upper");
  upper->set_layer(2);
  auto* top = upper->make_child<Button>("上层");
  top->set_rect(Rect2(0, 0, 50, 50));
  record(top, log, "top");
  press({10, 10});
  EXPECT_EQ(log, (Log{"top down"})) << "a higher layer wins over any draw order below it";
  release({500, 500});
  log.clear();
  // With the layer gone, `first` is on top again rather than `second`, because its z index of 5
  // still holds.
  upper->set_visible(false);
  press({10, 10});
  EXPECT_EQ(log, (Log{"first down"})) << "a hidden layer takes nothing";
  release({500, 500});
}

TEST_F(UiInput, ClippedPartsOfChildrenTakeNoPointer) {
  auto* area = add<Control>(Rect2(0, 0, 100, 100));
  area->set_clip_contents(true);
  area->set_mouse_filter(MouseFilter::Ignore);
  auto* b = area->make_child<Button>("长");
  b->set_rect(Rect2(50, 0, 200, 50));
  record(b, log, "b");
  // The button spans x 50 to 250 but its parent cuts it at 100: x = 150 is inside the button's
  // rectangle yet gets nothing, while x = 60 is in the part that shows.
  driver.click({150, 10});
  EXPECT_TRUE(log.empty());
  driver.click({60, 10});
  EXPECT_EQ(log, (Log{"b down", "b up", "b pressed"}));
}

TEST_F(UiInput, HoverSignalsFollowThePointer) {
  auto* a = add<Button>(Rect2(0, 0, 100, 100), "A");
  auto* b = add<Button>(Rect2(200, 0, 100, 100), "B");
  for (auto [btn, tag] : {std::pair{a, "a"}, std::pair{b, "b"}}) {
    // A named copy, because before C++20 a lambda cannot capture a structured binding. The
    // handlers copy it in turn, as `t` ends with the loop pass.
    std::string t = tag;
    btn->mouse_entered.connect([this, t] { log.push_back(t + " in"); });
    btn->mouse_exited.connect([this, t] { log.push_back(t + " out"); });
  }
  move({10, 10});
  move({20, 20});
  move({210, 10});
  // x = 150 lies in the gap between the two buttons, so this logs "b out" and nothing enters. The
  // earlier move from 10 to 20 stays inside `a` and adds no second "a in".
  move({150, 10});
  EXPECT_EQ(log, (Log{"a in", "a out", "b in", "b out"}));
  move({10, 10});
  EXPECT_EQ(a->get_draw_state(), ButtonDrawState::Hover);
  a->hide();
  EXPECT_FALSE(a->is_hovered()) << "hiding drops the hover";
}

TEST_F(UiInput, KeysGoToTheFocusedControlThenToUnhandledHandlers) {
  auto* b = add<Button>(Rect2(0, 0, 100, 40), "焦点");
  auto* no_focus = add<Button>(Rect2(200, 0, 100, 40), "无焦点");
  no_focus->set_focus_mode(FocusMode::None);
  tree.root()->make_child<Catcher>(&log);
  b->gui_input.connect([&](const InputEvent& e) {
    if (e.type == InputType::Key && e.pressed) {
      log.push_back("button key");
      // Accepting ends the key's way: 'a' is seen by the button alone, while 'b' is seen by the
      // button and then the catcher, which gives the three entries below.
      if (e.keycode == 'a') b->accept_event();
    }
  });
  driver.click({10, 10});
  EXPECT_TRUE(b->has_focus());
  driver.key('a');
  driver.key('b');
  driver.frame();
  EXPECT_EQ(log, (Log{"button key", "button key", "unhandled key"}));
  // A control that takes no focus leaves none behind, and keys go straight to the handlers.
  log.clear();
  driver.click({210, 10});
  EXPECT_FALSE(b->has_focus());
  driver.key('a');
  driver.frame();
  EXPECT_EQ(log, (Log{"unhandled key"}));
}

TEST_F(UiInput, ControlFreedWhilePressedLeavesNoStaleState) {
  auto* b = add<Button>(Rect2(0, 0, 100, 40), "删");
  // The button asks to be freed from inside its own press event, so the release below arrives when
  // the pressed control no longer exists.
  b->button_down.connect([&] { b->queue_free(); });
  press({10, 10});
  driver.frame();
  release({10, 10});
  EXPECT_EQ(gui().get_mouse_focus(), nullptr);
  auto* c = add<Button>(Rect2(0, 0, 100, 40), "新");
  record(c, log, "c");
  driver.click({10, 10});
  EXPECT_EQ(log, (Log{"c down", "c up", "c pressed"}));
}

TEST_F(UiInput, ADoubleClickThatOpenedAScreenDoesNotActOnIt) {
  // Two screens with a button at the same place; the first one's opens the second.
  auto screen_with_button = [&](const std::string& tag) {
    auto scene = std::make_unique<Node>(tag);
    auto* b = scene->make_child<CanvasLayer>("Layer")->make_child<Button>(tag);
    b->set_rect(Rect2(100, 100, 120, 40));
    record(b, log, tag);
    // The caller gets ownership of the scene, and a plain pointer to the button that is valid only
    // while that scene lives.
    return std::pair{std::move(scene), b};
  };
  auto [first, first_button] = screen_with_button("first");
  first_button->pressed.connect([&] {
    // `.first` of a temporary pair is an rvalue, so ownership of the new scene passes to the tree
    // without std::move. The change happens while the first button's own `pressed` event is being
    // raised.
    tree.change_scene_to_node(screen_with_button("second").first);
  });
  tree.change_scene_to_node(std::move(first));
  driver.frame();

  press({110, 110});
  release({110, 110});
  ASSERT_EQ(tree.get_current_scene()->get_name(), StringName("second"));
  EXPECT_EQ(log, (Log{"first down", "first up", "first pressed"}));
  log.clear();
  // The double click's second click, and a third, reach nobody (nor the unhandled handlers).
  Catcher* catcher = tree.root()->make_child<Catcher>(&log);
  // Both presses carry the double-click flag, so they still belong to the series of clicks begun
  // on the first screen, and the second screen's button must not answer them.
  for (int i = 0; i < 2; ++i) {
    press({110, 110}, MouseButton::Left, true);
    release({110, 110});
  }
  // log.front() is evaluated only if the check fails, since gtest builds the message in its
  // failure branch; on an empty log the call would be undefined.
  EXPECT_TRUE(log.empty()) << log.front();
  // A click begun on the new screen acts, and so does its double click.
  driver.click({110, 110});
  press({110, 110}, MouseButton::Left, true);
  release({110, 110});
  EXPECT_EQ(log, (Log{"second down", "second up", "second pressed", "second down", "second up", "second pressed"}));
  catcher->queue_free();
}
