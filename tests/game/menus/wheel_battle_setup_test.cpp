// The wheel battle setup, driven by pointer input: the start warnings, the
// character pages, the computer's draw, the roll and its launch into the
// battle setup, leaving during the roll, every roster edit by drag and drop
// and presses, the locks that keep a launch from changing under the viewer,
// long team names, and the phone forms.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/menus/wheel_battle_setup.hpp"
#include "support/menu_fixture.hpp"

using namespace game;
using game::testing::MenuFixture;

namespace {

// Adds the setup screen's vocabulary to the menu fixture: rosters by fighter number, slots and
// cards to drag, the warning text and the launched teams. Tests open a fresh screen for each case
// and work through `screen`.
class WheelSetupTest : public MenuFixture {
 protected:
  static constexpr const char* STAGE = WheelBattleSetup::WHEEL_BATTLE_STAGE_SCENE;

  void SetUp() override {
    MenuFixture::SetUp();
    // A launch changes to the stage scene, so something must be registered under that path. A
    // stage that is already there is left in place.
    if (!engine::scene_registry().has(STAGE))
      engine::scene_registry().add(STAGE, [] { return std::make_unique<engine::Node>(engine::StringName("WheelStage")); });
  }

  // Also points `screen` at the new screen. Pointers to slots or cards of the one before must not
  // be used after this.
  WheelBattleSetup* open_setup() { return screen = open<WheelBattleSetup>(WheelBattleSetup::SCENE_PATH); }
  // A fresh screen in `mode` with these rosters (by fighter number).
  void open_with(WheelMode mode, const std::vector<int>& team0, const std::vector<int>& team1) {
    // The mode comes first, so the rosters are set on the screen in its final mode. set_roster()
    // goes around the drag rules, which is how a test can fill team 1 against the computer, where
    // dropping is refused.
    open_setup();
    if (mode == WheelMode::CUSTOM) click(screen->mode_button(WheelMode::CUSTOM));
    screen->set_roster(0, paths(team0));
    screen->set_roster(1, paths(team1));
  }
  // Compares pointers without following them, so it can still be asked after the screen is gone.
  bool left() const { return tree.get_current_scene() != screen; }

  static std::vector<std::string> paths(const std::vector<int>& numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(fighter_path(n));
    return out;
  }
  RosterSlotDragHandler* slot(int team, int index) const { return screen->roster_slot(team, index); }
  // Fighters count from 1 and cards from 0. Only the cards of the current page exist, so on the
  // first page this reaches fighters 1 to 9; at() throws for a higher number.
  CharCardDragHandler* card(int fighter) const { return screen->char_cards().at(static_cast<std::size_t>(fighter - 1)); }
  // A hidden box reads as an empty string, so a single comparison covers both "no warning" and the
  // exact text.
  std::string warning() const {
    return screen->warning_box()->is_visible() ? screen->warning_message()->get_text() : std::string();
  }
  void dismiss_warning() { click(screen->warning_ok_button()); }
  // "开始游戏" against the computer with this team 0, then `seconds` of frames.
  void start_roll_with(const std::vector<int>& team0, double seconds) {
    // Team 1 is left empty because the press draws it.
    open_with(WheelMode::PVE, team0, {});
    click(screen->start_button());
    wait(seconds);
  }
  // Replaces what a name field holds as if typed: Backspace until empty, then the text.
  void type_name(int team, const std::string& text) {
    // The cursor goes to the end first, since Backspace deletes what stands before it. The bound
    // of 40 keeps the loop finite, so this clears names of up to 40 characters. An empty text
    // sends nothing and leaves the field cleared.
    click(screen->name_field(team));
    driver.key(SDLK_END);
    driver.frame();
    for (std::size_t i = 0; i < 40 && !screen->name_field(team)->get_text().empty(); ++i) {
      driver.key(SDLK_BACKSPACE);
      driver.frame();
    }
    if (!text.empty()) tree.push_input(engine::InputEvent::text_input(text));
    driver.frame();
  }
  // Team 0 built by dragging the cards of these fighters onto it.
  void drag_into_team0(const std::vector<int>& fighters) {
    // Drops each card on the last slot, which is empty as long as the roster is not full, so each
    // fighter is appended: {2, 1} gives F02 then F01. The fighters must differ, as a second copy
    // only raises a warning.
    for (int f : fighters) drag(card(f), slot(0, WheelBattleSetup::MAX_ROSTER_SIZE - 1));
  }
  // Read from the battle setup and not from the screen, which has been left by the time of a
  // launch.
  std::vector<TeamConfig> launched() const { return setup()->get_team_configs(); }

  WheelBattleSetup* screen = nullptr;
};

TEST_F(WheelSetupTest, AFreshScreenIsPlayerAgainstComputerWithTeamOneVeiled) {
  open_setup();
  // Puts the battle setup into another mode between two openings. Finding that mode unchanged
  // further down proves that entering the screen does not touch it.
  setup()->reset_multiplayer();
  open_setup();
  EXPECT_EQ(screen->current_mode(), WheelMode::PVE);
  EXPECT_EQ(screen->title_label()->get_text(), "车轮战 · 人机大战");
  EXPECT_EQ(screen->description()->get_text(),
            "[center][color=#f8fcff]配置阵容挑战电脑。拖动角色头像入队与调整顺序，[color=#ffd76a]右键[/color]移除角色，"
            "同阵营不重复。[/color][/center]");
  EXPECT_EQ(screen->name_field(0)->get_text(), "碰碰队");
  EXPECT_EQ(screen->name_field(1)->get_text(), "乱斗队");
  EXPECT_EQ(screen->name_field(0)->get_placeholder(), "输入阵容名称");
  EXPECT_TRUE(screen->lock_veil()->is_visible());
  EXPECT_FALSE(screen->warning_box()->is_visible());
  EXPECT_EQ(screen->roll_player()->get_name().str(), "WheelRollPlayer");
  EXPECT_EQ(screen->confirm_player()->get_name().str(), "WheelConfirmPlayer");
  EXPECT_TRUE(setup()->is_multiplayer_mode()) << "the screen leaves the battle setup alone on entry";
  // All slots exist from the start, even with both rosters empty.
  for (int team = 0; team < 2; ++team)
    for (int s = 0; s < WheelBattleSetup::MAX_ROSTER_SIZE; ++s) ASSERT_NE(slot(team, s), nullptr);

  // In the custom mode the viewer fills team 1 too, so its veil has to go.
  click(screen->mode_button(WheelMode::CUSTOM));
  EXPECT_EQ(screen->title_label()->get_text(), "车轮战 · 自定义");
  EXPECT_FALSE(screen->lock_veil()->is_visible());
  EXPECT_NE(screen->description()->get_text().find("自定义两队公平对决。"), std::string::npos);
}

// The battle starts without waiting for its fighters: one dragged onto a
// roster starts decoding at once.
TEST_F(WheelSetupTest, FightersPutOnARosterDecodeWhileTheScreenShows) {
  open_setup();
  ASSERT_GE(screen->actor_entries().size(), 2u);
  // Entries count from 0, so index 1 is fighter 2, the one dragged below.
  const std::string path = screen->actor_entries()[1].path;
  expect_decoded_while_the_screen_shows(path, [&] {
    drag_into_team0({2});
    EXPECT_EQ(screen->roster(0), std::vector<std::string>{path});
  });
}

// Each row fills the rosters, types the names and presses start. The result is a warning with
// exact text, a roll against the computer or an immediate launch in the custom mode.
TEST_F(WheelSetupTest, StartWarnsUntilTheRostersItNeedsAreFilled) {
  use_fighters(4);
  struct Case {
    const char* what;
    WheelMode mode;
    std::vector<int> team0, team1;
    // "-" and "" mean different things: "-" does not touch the field, "" empties it.
    std::string name0, name1;  // typed into the fields ("-" leaves the default)
    std::string warning;       // empty: the start goes ahead
  } cases[] = {
      {"empty team 0 against the computer", WheelMode::PVE, {}, {2}, "-", "-", "请至少在【碰碰队】中选择 1 个出战角色！"},
      {"against the computer team 1 is drawn", WheelMode::PVE, {1}, {}, "-", "-", ""},
      {"custom with team 1 empty", WheelMode::CUSTOM, {1}, {}, "-", "-", "【碰碰队】和【乱斗队】都需要至少选择 1 个出战角色！"},
      {"custom with team 0 empty", WheelMode::CUSTOM, {}, {1}, "-", "-", "【碰碰队】和【乱斗队】都需要至少选择 1 个出战角色！"},
      {"names are used without their blanks", WheelMode::PVE, {}, {}, "  甲 队  ", "-", "请至少在【甲 队】中选择 1 个出战角色！"},
      {"a cleared name leaves the brackets empty", WheelMode::CUSTOM, {}, {}, "", "-", "【】和【乱斗队】都需要至少选择 1 个出战角色！"},
      {"custom with both filled launches at once", WheelMode::CUSTOM, {1}, {1}, "-", "-", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_with(c.mode, c.team0, c.team1);
    if (c.name0 != "-") type_name(0, c.name0);
    if (c.name1 != "-") type_name(1, c.name1);
    click(screen->start_button());
    // A warned start must change nothing: no roll, and the same screen once the box is dismissed.
    if (!c.warning.empty()) {
      EXPECT_EQ(warning(), c.warning);
      EXPECT_FALSE(screen->is_rolling());
      dismiss_warning();
      EXPECT_FALSE(screen->warning_box()->is_visible());
      EXPECT_FALSE(left());
      continue;
    }
    // The custom mode has no roll, so the screen is already gone here and must not be used again.
    if (c.mode == WheelMode::CUSTOM) {
      EXPECT_TRUE(left());
      continue;
    }
    EXPECT_EQ(warning(), "");
    EXPECT_TRUE(screen->is_rolling());
  }
}

TEST_F(WheelSetupTest, NineteenFightersMakeThreePagesAndOnlyDesktopsPageByWheel) {
  // 19 fighters at nine to a page give 9 + 9 + 1.
  use_fighters(19);
  open_setup();
  EXPECT_EQ(screen->char_page_label()->get_text(), "1 / 3");
  EXPECT_TRUE(screen->char_prev_button()->is_disabled());
  click(screen->char_next_button());
  click(screen->char_next_button());
  EXPECT_EQ(screen->char_page_label()->get_text(), "3 / 3");
  EXPECT_TRUE(screen->char_next_button()->is_disabled());
  EXPECT_EQ(screen->char_cards().size(), 1u);
  EXPECT_EQ(screen->char_cell_count(), 9) << "8 placeholders fill the page";
  // Page three begins after 18 fighters, so its only card is number 19.
  EXPECT_EQ(screen->char_cards()[0]->actor_path, fighter_path(19));
  engine::Vec2 over_grid = centre_of(screen->char_panel());
  // `false` is wheel up, `true` is wheel down. Pages count from 0 here, while the label counts
  // from 1, so turning back from "3 / 3" gives 1.
  wheel(over_grid, false);
  EXPECT_EQ(screen->char_page(), 1) << "wheel up turns back one page";
  wheel(centre_of(slot(0, 0)), false);
  EXPECT_EQ(screen->char_page(), 1) << "the wheel pages only over the character panel";

  // The phone form is chosen when a screen opens, so it is opened again. That also returns it to
  // page 0, where wheel down must have no effect.
  engine::set_mobile_platform_override(true);
  open_setup();
  EXPECT_NE(screen->description()->get_text().find("[color=#ffd76a]双击[/color]移除角色"), std::string::npos);
  wheel(centre_of(screen->char_panel()), true);
  EXPECT_EQ(screen->char_page(), 0);
  click(screen->char_next_button());
  EXPECT_EQ(screen->char_page(), 1) << "the arrows still page on phones";
}

TEST_F(WheelSetupTest, WithoutFightersTheGridIsEmptyAndStartOnlyWarns) {
  // No fighters still means one page: the label reads "1 / 1", nine placeholders fill the grid and
  // both arrows are disabled.
  use_fighters(0);
  open_setup();
  EXPECT_EQ(screen->char_cards().size(), 0u);
  EXPECT_EQ(screen->char_cell_count(), 9);
  EXPECT_EQ(screen->char_page_label()->get_text(), "1 / 1");
  EXPECT_TRUE(screen->char_prev_button()->is_disabled());
  EXPECT_TRUE(screen->char_next_button()->is_disabled());
  click(screen->start_button());
  EXPECT_EQ(warning(), "请至少在【碰碰队】中选择 1 个出战角色！");
}

// Checks the draw by its rules and not by fixed results: as many fighters as the viewer has, none
// twice, and none in the same position as in the viewer's roster.
TEST_F(WheelSetupTest, TheComputerFieldsDistinctFightersNeverInTheViewersSlot) {
  engine::Random random;
  // The fixed seed makes the trials repeatable, so a failing trial number leads back to the same
  // rosters.
  random.seed(2024);
  auto catalog = [](int size) {
    std::vector<ActorCatalogEntry> entries(static_cast<std::size_t>(size));
    // Only the path is filled in, which gives f00, f01 and so on.
    for (int i = 0; i < size; ++i) entries[static_cast<std::size_t>(i)].path = engine::strfmt("data/actors/f%02d", i);
    return entries;
  };
  for (int trial = 0; trial < 400; ++trial) {
    // Starts at 2 because with a single fighter the rule about positions cannot be kept; that case
    // follows after the loop.
    int size = static_cast<int>(random.randi_range(2, 20));
    std::vector<ActorCatalogEntry> entries = catalog(size);
    std::vector<std::string> all;
    for (const ActorCatalogEntry& e : entries) all.push_back(e.path);
    random.shuffle(all);
    // Every fourth trial the viewer fields the whole catalog.
    int n = trial % 4 == 0 ? size : static_cast<int>(random.randi_range(1, std::min(size, 10)));
    // With the whole catalog fielded nothing is left over. For two fighters and the roster f01,
    // f00 the only valid draw is f00, f01, so a draw that picks slot by slot without looking ahead
    // could get stuck.
    std::vector<std::string> player(all.begin(), all.begin() + n);
    std::vector<std::string> drawn = WheelBattleSetup::draw_computer_roster(entries, player, n, random);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": catalog " << size << ", roster " << n);
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), drawn.size()) << "no fighter twice";
    // Compared position by position: the computer may field the same fighter as the viewer in a
    // different slot.
    for (int i = 0; i < n; ++i) EXPECT_NE(drawn[static_cast<std::size_t>(i)], player[static_cast<std::size_t>(i)]);
  }
  // With one fighter the computer gets the same one, because an opponent matters more than the
  // rule. No slots or no catalog give an empty roster, even when three fighters are asked for.
  std::vector<ActorCatalogEntry> one = catalog(1);
  EXPECT_EQ(WheelBattleSetup::draw_computer_roster(one, {one[0].path}, 1, random), std::vector<std::string>{one[0].path});
  EXPECT_TRUE(WheelBattleSetup::draw_computer_roster(one, {}, 0, random).empty());
  EXPECT_TRUE(WheelBattleSetup::draw_computer_roster({}, {}, 3, random).empty());
}

// Follows one start against the computer frame by frame, through the redraws, the final draw and
// the pause, to the teams that are launched.
TEST_F(WheelSetupTest, TheRollRedrawsEveryFifthFrameForThreeSecondsAndLaunchesAfter08) {
  use_fighters(20);
  open_setup();
  drag_into_team0({1, 2, 3});
  ASSERT_EQ(screen->roster(0), paths({1, 2, 3}));
  // The blanks stay in the field and are cut off only in the launched name, checked at the end.
  type_name(0, "  红色风暴  ");
  EXPECT_EQ(screen->name_field(0)->get_text(), "  红色风暴  ") << "the field keeps what was typed";
  click(screen->start_button());
  ASSERT_TRUE(screen->is_rolling());
  EXPECT_TRUE(screen->roll_player()->is_playing());
  EXPECT_EQ(screen->roster(1).size(), 3u) << "the first draw comes with the press";
  for (WheelMode m : {WheelMode::PVE, WheelMode::CUSTOM}) EXPECT_TRUE(screen->mode_button(m)->is_disabled());
  EXPECT_TRUE(screen->start_button()->is_disabled());
  // Leaving stays possible while the start and mode buttons are locked.
  EXPECT_FALSE(screen->back_button()->is_disabled());

  std::vector<int> redraws;
  int finished_at = -1;
  // A redraw replaces the slot nodes, so a new instance id marks it even when the same fighter is
  // drawn again.
  engine::ObjectId shown = slot(1, 0)->get_instance_id();
  for (int frame = 1; frame <= 179; ++frame) {
    driver.frame();
    if (slot(1, 0)->get_instance_id() != shown) redraws.push_back(frame);
    shown = slot(1, 0)->get_instance_id();
    if (finished_at < 0 && !screen->is_rolling()) finished_at = frame;
  }
  std::vector<int> expected;
  // Frames 5, 10 and so on to 175 give 35 redraws, and the final draw on frame 179 is the 36th.
  for (int f = 5; f <= 175; f += 5) expected.push_back(f);
  expected.push_back(179);  // the final draw
  EXPECT_EQ(redraws, expected);
  EXPECT_EQ(finished_at, 179);
  EXPECT_FALSE(screen->roll_player()->is_playing());
  EXPECT_TRUE(screen->confirm_player()->is_playing());
  EXPECT_TRUE(screen->is_launch_pending());
  // Copied now, because the screen is gone when the launched teams are compared with it.
  std::vector<std::string> computer = screen->roster(1);
  for (int i = 0; i < 3; ++i) EXPECT_NE(computer[static_cast<std::size_t>(i)], screen->roster(0)[static_cast<std::size_t>(i)]);

  // 0.8 s at 60 frames per second are 48 frames: after 47 the screen is still there, and the next
  // one leaves.
  driver.frame(47);
  EXPECT_FALSE(left());
  driver.frame();
  ASSERT_TRUE(left()) << "the launch comes 48 frames (0.8 s) after the final draw";
  EXPECT_TRUE(setup()->is_wheel_battle_mode());
  std::vector<TeamConfig> teams = launched();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].name, "红色风暴");
  EXPECT_EQ(teams[0].actor_paths, paths({1, 2, 3}));
  EXPECT_EQ(teams[0].color_index, 0);
  EXPECT_EQ(teams[1].name, "乱斗队");
  EXPECT_EQ(teams[1].actor_paths, computer);
  EXPECT_EQ(teams[1].color_index, 1);
}

TEST_F(WheelSetupTest, ACustomLaunchTakesBothRostersAndAClearedNameGetsTheDefaultOfItsPosition) {
  use_fighters(6);
  open_setup();
  click(screen->mode_button(WheelMode::CUSTOM));
  // The order of the drags is the order of the roster: F02 first, then F01.
  drag_into_team0({2, 1});
  // Slot index 4 is empty both times, so the cards are appended. F02 is in team 0 as well, which a
  // card dragged from the grid is allowed to repeat.
  drag(card(3), slot(1, 4));
  drag(card(2), slot(1, 4));
  type_name(1, "");
  click(screen->start_button());
  ASSERT_TRUE(left()) << "no roll in the custom mode";
  std::vector<TeamConfig> teams = launched();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].actor_paths, paths({2, 1}));
  EXPECT_EQ(teams[1].actor_paths, paths({3, 2}));
  // An empty name is handed on as such; the battle setup names the team after its position.
  EXPECT_EQ(teams[1].name, BattleSetup::default_team_name(1));
}

TEST_F(WheelSetupTest, BackDuringTheRollOrBeforeTheLaunchLeavesWithoutALaunch) {
  use_fighters(5);
  // 1.0 s falls in the middle of the roll. 3.4 s falls between the final draw at about 3.0 s and
  // the launch at about 3.8 s.
  for (double wait_after_start : {1.0, WheelBattleSetup::ROLL_DURATION + 0.4}) {
    SCOPED_TRACE(wait_after_start);
    open_setup();
    // Puts the battle setup in a known mode, so wheel battle mode at the end could only come from
    // a launch.
    setup()->reset_duel();
    screen->set_roster(0, paths({1, 2}));
    click(screen->start_button());
    wait(wait_after_start);
    ASSERT_FALSE(left());
    // Splits the two cases: either the roll is running and its sound plays, or the launch is
    // pending and the roll is silent, never both.
    bool rolling = wait_after_start < WheelBattleSetup::ROLL_DURATION;
    EXPECT_EQ(screen->is_rolling(), rolling);
    EXPECT_EQ(screen->roll_player()->is_playing(), rolling);
    EXPECT_EQ(screen->is_launch_pending(), !rolling);
    click(screen->back_button());
    EXPECT_EQ(current_scene_name(), "StartScreen");
    // In the second case this second runs past the time the launch was due, so a timer that
    // outlived the screen would show here.
    wait(1.0);
    EXPECT_EQ(current_scene_name(), "StartScreen");
    EXPECT_FALSE(setup()->is_wheel_battle_mode());
  }
}

// --- roster editing ---

struct EditRow {
  // One edit with the rosters before and after it. `act` gets the fixture as a parameter because
  // the rows are plain data; its class is only named here and defined below.
  const char* what;
  WheelMode mode;
  std::vector<int> team0, team1;
  std::function<void(class RosterEditTest&)> act;
  std::vector<int> want0, want1;
  // Empty when the edit must not raise a warning.
  std::string warning;
};

class RosterEditTest : public WheelSetupTest {
 public:
  // These helpers are public because the rows reach them through a RosterEditTest reference, which
  // protected members would not allow from the test's derived class. Slots count from 0 here but
  // from 1 in the row texts, so "slot 2" is index 1.
  void card_to(int fighter, int team, int s) { drag(card(fighter), slot(team, s)); }
  void slot_to(int team, int s, int to_team, int to_slot) { drag(slot(team, s), slot(to_team, to_slot)); }
  void right_press(int team, int s) { click(slot(team, s), engine::MouseButton::Right); }
  void double_tap(int team, int s) { double_click(slot(team, s)); }
  void card_to_point(int fighter, engine::Vec2 at) { drag(card(fighter), at); }
  engine::Vec2 between_slots() const {
    // A point 4 units right of the first slot, at half its height: inside the roster area but on
    // no slot.
    engine::Rect2 a = slot(0, 0)->get_global_rect();
    return engine::Vec2(a.end().x + 4.0f, a.position.y + a.size.y * 0.5f);
  }
  // A drop target on the grid itself. It needs at least five fighters on the page.
  engine::Vec2 grid_centre() const { return centre_of(card(5)); }
};

TEST_F(RosterEditTest, EveryEditRuleThroughDragsAndPresses) {
  // Twelve fighters cover the full roster of 2 to 11 plus F01 and F12 outside it. F10 to F12 have
  // no card on the first page, so they enter through set_roster().
  use_fighters(12);
  const auto P = WheelMode::PVE;
  const auto C = WheelMode::CUSTOM;
  // A full roster without F01. Inserting F01 at the front pushes the others back by one, and F11,
  // now the eleventh, drops out.
  std::vector<int> ten = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // A=F01, B=F02, ... by fighter number.
  const EditRow rows[] = {
      {"card D on filled slot 2 is inserted", P, {1, 2, 3}, {}, [](RosterEditTest& t) { t.card_to(4, 0, 1); }, {1, 4, 2, 3}, {}, ""},
      {"card D on empty slot 7 is appended", P, {1, 2, 3}, {}, [](RosterEditTest& t) { t.card_to(4, 0, 6); }, {1, 2, 3, 4}, {}, ""},
      {"card A already in, on slot 3: swapped", P, {1, 2, 3}, {}, [](RosterEditTest& t) { t.card_to(1, 0, 2); }, {3, 2, 1}, {}, ""},
      {"card A on its own slot changes nothing", P, {1, 2, 3}, {}, [](RosterEditTest& t) { t.card_to(1, 0, 0); }, {1, 2, 3}, {}, ""},
      {"card A already in, on an empty slot: warned", P, {1, 2, 3}, {}, [](RosterEditTest& t) { t.card_to(1, 0, 5); },
       {1, 2, 3}, {}, "碰碰队 中已包含 [F01]！"},
      {"a new card on slot 1 of a full roster drops the tenth", P, ten, {}, [](RosterEditTest& t) { t.card_to(1, 0, 0); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, ""},
      {"slot 2 onto slot 5 swaps", P, {1, 2, 3, 4, 5}, {}, [](RosterEditTest& t) { t.slot_to(0, 1, 0, 4); }, {1, 5, 3, 4, 2}, {}, ""},
      {"slot 2 onto an empty slot goes to the end", P, {1, 2, 3, 4, 5}, {}, [](RosterEditTest& t) { t.slot_to(0, 1, 0, 8); },
       {1, 3, 4, 5, 2}, {}, ""},
      {"a slot onto itself changes nothing", P, {1, 2, 3, 4, 5}, {}, [](RosterEditTest& t) { t.slot_to(0, 1, 0, 1); },
       {1, 2, 3, 4, 5}, {}, ""},
      {"custom: team 1's X onto team 0's slot 2 moves it", C, {1, 2, 3}, {4, 6, 7}, [](RosterEditTest& t) { t.slot_to(1, 1, 0, 1); },
       {1, 6, 2, 3}, {4, 7}, ""},
      {"custom: into a full team 0 its tenth leaves and goes nowhere", C, ten, {1, 12}, [](RosterEditTest& t) { t.slot_to(1, 0, 0, 1); },
       {2, 1, 3, 4, 5, 6, 7, 8, 9, 10}, {12}, ""},
      {"custom: onto an empty slot of the other team it is appended", C, {1}, {2, 3}, [](RosterEditTest& t) { t.slot_to(1, 1, 0, 5); },
       {1, 3}, {2}, ""},
      {"custom: the other team already has it: warned", C, {1, 2}, {2, 5}, [](RosterEditTest& t) { t.slot_to(1, 0, 0, 0); },
       {1, 2}, {2, 5}, "[F02] 已存在于 碰碰队！"},
      {"custom: cards go into team 1 too", C, {}, {5}, [](RosterEditTest& t) { t.card_to(3, 1, 0); }, {}, {3, 5}, ""},
      {"pve: no drag starts on team 1", P, {1}, {4, 5}, [](RosterEditTest& t) { t.slot_to(1, 0, 0, 1); }, {1}, {4, 5}, ""},
      {"pve: no drop onto team 1", P, {1}, {4, 5}, [](RosterEditTest& t) { t.card_to(6, 1, 0); }, {1}, {4, 5}, ""},
      {"pve: team 0 takes a fighter team 1 holds", P, {1}, {4, 5}, [](RosterEditTest& t) { t.card_to(4, 0, 3); }, {1, 4}, {4, 5}, ""},
      {"pve: no removal on team 1", P, {1}, {4, 5}, [](RosterEditTest& t) { t.right_press(1, 0); }, {1}, {4, 5}, ""},
      {"a right press on slot 3 removes it", P, {1, 2, 3, 4}, {}, [](RosterEditTest& t) { t.right_press(0, 2); }, {1, 2, 4}, {}, ""},
      {"a right press on an empty slot does nothing", P, {1, 2, 3, 4}, {}, [](RosterEditTest& t) { t.right_press(0, 6); },
       {1, 2, 3, 4}, {}, ""},
      {"a left double click removes nothing on desktops", P, {1, 2, 3, 4}, {}, [](RosterEditTest& t) { t.double_tap(0, 1); },
       {1, 2, 3, 4}, {}, ""},
      {"a card dropped back on the grid does nothing", P, {1}, {}, [](RosterEditTest& t) { t.card_to_point(2, t.grid_centre()); },
       {1}, {}, ""},
      {"a card dropped between slots does nothing", P, {1}, {}, [](RosterEditTest& t) { t.card_to_point(2, t.between_slots()); },
       {1}, {}, ""},
  };
  for (const EditRow& row : rows) {
    SCOPED_TRACE(row.what);
    // A new screen for each row, so neither a roster nor an open warning carries over.
    open_with(row.mode, row.team0, row.team1);
    // The test is itself a RosterEditTest, so it passes itself to the row.
    row.act(*this);
    EXPECT_EQ(screen->roster(0), paths(row.want0));
    EXPECT_EQ(screen->roster(1), paths(row.want1));
    EXPECT_EQ(warning(), row.warning);
    // The slots show the rosters: filled ones carry their path, the rest none.
    for (int team = 0; team < 2; ++team)
      for (int s = 0; s < WheelBattleSetup::MAX_ROSTER_SIZE; ++s) {
        // For a roster of three, slots 0 to 2 must carry its paths in order and slots 3 to 9 an
        // empty one, so a slot left over from before the edit is noticed.
        const std::vector<std::string>& r = screen->roster(team);
        EXPECT_EQ(slot(team, s)->actor_path, s < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(s)] : "");
      }
  }

  // On phones a double tap at index 1 turns {1, 2, 3} into {1, 3}. The right button still works
  // there and then takes the first, leaving {3}.
  engine::set_mobile_platform_override(true);
  open_setup();
  screen->set_roster(0, paths({1, 2, 3}));
  double_click(slot(0, 1));
  EXPECT_EQ(screen->roster(0), paths({1, 3})) << "a double tap removes on phones";
  right_press(0, 0);
  EXPECT_EQ(screen->roster(0), paths({3}));
}

TEST_F(RosterEditTest, DragsCarryAPreviewOfThePortraitCentredOnThePointer) {
  open_setup();
  engine::Gui* gui = engine::Gui::find(&tree);
  ASSERT_NE(gui, nullptr);
  engine::Vec2 from = centre_of(card(1));
  // The pointer is moved onto the card before the press, then moved while held, because a press
  // alone does not start a drag.
  tree.push_input(engine::InputEvent::mouse_motion(from, {}));
  driver.press(from);
  driver.frame();
  // Far enough from the press for the movement to count as a drag.
  engine::Vec2 to = from + engine::Vec2(60, 20);
  tree.push_input(engine::InputEvent::mouse_motion(to, {}));
  driver.frame();
  ASSERT_TRUE(gui->is_dragging());
  // The payload a drop target reads: a type that tells a card from other drags, and the path of
  // the fighter.
  EXPECT_EQ(gui->get_drag_data().as_map().get("type").as_string(), "actor_entry");
  EXPECT_EQ(gui->get_drag_data().as_map().get("actor_path").as_string(), card(1)->actor_path);
  engine::Control* preview = gui->get_drag_preview();
  ASSERT_NE(preview, nullptr);
  // The preview is 84 by 84, so its corner lies 42 left of and above the pointer: at (100, 100) it
  // covers 58 to 142 both ways.
  EXPECT_EQ(preview->get_global_rect(), engine::Rect2(to.x - 42, to.y - 42, 84, 84));
  EXPECT_NE(preview->find_child_of_type<engine::TextureRect>(), nullptr);
  // Ends the drag, so the test does not finish with a button held down.
  driver.release(to);
  driver.frame();
}

// --- the locks of the roll and the launch ---

TEST_F(WheelSetupTest, FromTheRollUntilTheLaunchStartAndModeCannotRestartOrRedirectIt) {
  // Covers both halves of the lock, the roll and the pause before the launch. Some rows click the
  // disabled buttons; others call the handlers directly, as if a press had got through.
  use_fighters(8);
  struct Row {
    const char* what;
    // 1.0 is during the roll; 3.3 lies between the final draw at about 3.0 and the launch at about
    // 3.8.
    double at;  // seconds after the start press
    std::function<void()> act;
    bool launches_at_08;  // the launch still comes 0.8 s after the final draw
  } rows[] = {
      {"a start click while rolling does nothing", 1.0, [this] { click(screen->start_button()); }, true},
      {"a start click before the launch does nothing", 3.3, [this] { click(screen->start_button()); }, true},
      {"a start that gets through before the launch does nothing", 3.3, [this] { screen->_on_start_pressed(); },
       true},
      {"a mode click before the launch does nothing", 3.3,
       [this] { click(screen->mode_button(WheelMode::CUSTOM)); }, true},
      {"a mode switch that gets through cancels the launch", 3.3,
       [this] { screen->_on_mode_pressed(WheelMode::CUSTOM); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start_roll_with({1, 2}, row.at);
    ASSERT_FALSE(left());
    // What the computer has right now. It is compared further down only for rows after the final
    // draw, since an earlier draw is still replaced.
    std::vector<std::string> drawn = screen->roster(1);
    row.act();
    // Start may be enabled again only when no launch is pending, which is the case after the mode
    // switch has cancelled it.
    EXPECT_TRUE(screen->start_button()->is_disabled() || !screen->is_launch_pending());
    bool after_final_draw = row.at > WheelBattleSetup::ROLL_DURATION;
    if (after_final_draw) {
      EXPECT_FALSE(screen->is_rolling()) << "no second roll";
      EXPECT_FALSE(screen->roll_player()->is_playing());
    }
    // Waits until just after the launch is due. For 3.3 this is 3.0 + 0.8 + 0.1 - 3.3 - 0.033,
    // about 0.57 s, which ends near 3.87 s after the press.
    wait(WheelBattleSetup::ROLL_DURATION + WheelBattleSetup::PRE_LAUNCH_DELAY + 0.1 - row.at - 2.0 / 60.0);
    EXPECT_EQ(left(), row.launches_at_08);
    if (left()) {
      EXPECT_EQ(launched()[1].actor_paths.size(), 2u);
      if (after_final_draw) {
        EXPECT_EQ(launched()[1].actor_paths, drawn) << "the final draw is what fights";
      }
      continue;
    }
    // Only the cancelled launch gets here. The mode has changed, and 3.5 s more must not bring the
    // old launch back.
    EXPECT_EQ(screen->current_mode(), WheelMode::CUSTOM);
    wait(WheelBattleSetup::ROLL_DURATION + 0.5);
    EXPECT_FALSE(left());
  }
}

// The viewer cannot change team 0 during the roll or the pause. The second half empties it from
// code, which the locks do not stop, to show that the launch checks for itself.
TEST_F(WheelSetupTest, TeamZeroIsLockedFromTheRollUntilTheLaunchAndTheLaunchChecksAgain) {
  use_fighters(8);
  struct Row {
    const char* what;
    double at;
    std::function<void()> act;
  } rows[] = {
      {"removal while rolling", 1.0, [this] { click(slot(0, 0), engine::MouseButton::Right); }},
      {"removal before the launch", 3.3, [this] { click(slot(0, 1), engine::MouseButton::Right); }},
      {"a card dropped while rolling", 1.0, [this] { drag(card(5), slot(0, 0)); }},
      {"a slot dragged before the launch", 3.3, [this] { drag(slot(0, 0), slot(0, 1)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start_roll_with({1, 2}, row.at);
    row.act();
    // A locked edit is ignored without a message, so the roster and the warning are both checked.
    EXPECT_EQ(screen->roster(0), paths({1, 2}));
    EXPECT_EQ(warning(), "");
  }

  // Whatever empties team 0 meanwhile, the launch asks the start rule again.
  open_setup();
  screen->set_roster(0, paths({1, 2}));
  click(screen->start_button());
  wait(3.2);
  ASSERT_TRUE(screen->is_launch_pending());
  // Done at 3.2 s, while the launch is pending. The 0.8 s after it reach 4.0 s, past the launch
  // time of about 3.8 s.
  screen->set_roster(0, {});
  wait(0.8);
  EXPECT_FALSE(left());
  EXPECT_EQ(warning(), "请至少在【碰碰队】中选择 1 个出战角色！");
  EXPECT_FALSE(setup()->is_wheel_battle_mode());
  // A refused launch must clear the pending state too; otherwise the buttons and the roster would
  // stay locked.
  EXPECT_FALSE(screen->is_launch_pending());
  EXPECT_FALSE(screen->start_button()->is_disabled()) << "the screen is usable again";
  dismiss_warning();
  // A drag that works shows that the lock on team 0 is lifted as well.
  drag(card(3), slot(0, 0));
  EXPECT_EQ(screen->roster(0), paths({3}));
}

// The warning box does not pause the timers: the roll goes on behind it and the launch leaves with
// the box still open.
TEST_F(WheelSetupTest, AWarningOpenedDuringTheRollStopsNothing) {
  use_fighters(4);
  open_setup();
  screen->set_roster(0, paths({1}));
  click(screen->start_button());
  wait(1.0);
  screen->_show_warning("提示");
  EXPECT_TRUE(screen->warning_box()->is_visible());
  // One second of the roll has passed already, so waiting its full length plus the pause is more
  // than enough.
  wait(WheelBattleSetup::ROLL_DURATION + WheelBattleSetup::PRE_LAUNCH_DELAY);
  EXPECT_TRUE(left());
}

TEST_F(WheelSetupTest, LongTeamNamesAreKeptButCutWhereTheyGoIntoMessages) {
  use_fighters(3);
  open_setup();
  std::string long_name;
  // 30 times four characters make 120, or 360 bytes, as each of them takes three in UTF-8.
  for (int i = 0; i < 30; ++i) long_name += "超级无敌";
  click(screen->mode_button(WheelMode::CUSTOM));
  type_name(0, long_name);
  EXPECT_EQ(screen->team_names()[0], long_name);
  click(screen->start_button());
  std::string message = warning();
  // The cut name ends in an ellipsis right before its closing bracket, and the rest of the
  // sentence stays whole. Below, the entire message must be shorter than 180 bytes, half of the
  // name alone.
  EXPECT_NE(message.find("…】和【乱斗队】"), std::string::npos) << message;
  EXPECT_LT(message.size(), long_name.size() / 2);
  dismiss_warning();
  // Filling both rosters lets the same screen launch, so the full name can be compared in the
  // launched team.
  screen->set_roster(0, paths({1}));
  screen->set_roster(1, paths({2}));
  click(screen->start_button());
  ASSERT_TRUE(left());
  EXPECT_EQ(launched()[0].name, long_name) << "the launch carries the name as typed";
}

}  // namespace
