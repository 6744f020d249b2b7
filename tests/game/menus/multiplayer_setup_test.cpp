// The team melee setup, driven by pointer input: the team list rules (add,
// delete, select, the start rule and the warning past 15 fighters) down to
// the battle setup and the battle stage; the slides of the character grid,
// the team row and the member grids with their timings and interruptions;
// the wheel's priority; and the phone forms.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/canvas.hpp"
#include "game/fighter/actor_body.hpp"
#include "game/fighter/fighter_preparation.hpp"
#include "game/stages/battle_stage.hpp"
#include "game/menus/multiplayer_setup.hpp"
#include "support/menu_fixture.hpp"

using namespace game;
using game::testing::MenuFixture;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class MultiplayerSetupTest : public MenuFixture {
 protected:
  MultiplayerSetup* open_setup() { return screen = open<MultiplayerSetup>(MultiplayerSetup::SCENE_PATH); }

  const MultiplayerSetup::TeamCard& card(int team) const {
    const MultiplayerSetup::TeamCard* c = screen->team_card(team);
    EXPECT_NE(c, nullptr) << "no card on screen for team " << team;
    static const MultiplayerSetup::TeamCard none;
    return c ? *c : none;
  }
  std::string header(int team) const { return card(team).header->get_text(); }
  std::string select_text(int team) const { return card(team).select_button->get_text(); }
  std::vector<std::string> team_names() const {
    std::vector<std::string> names;
    for (const TeamConfig& t : screen->teams()) names.push_back(t.name);
    return names;
  }
  // Presses the character card at `index` of the page shown `times` times.
  void add_member(int index, int times = 1) {
    for (int i = 0; i < times; ++i) click(screen->char_cards().at(static_cast<std::size_t>(index)));
  }
  void add_team() { click(screen->add_team_button()); }
  void delete_team(int team) { click(card(team).delete_button.get()); }
  void select_team(int team) { click(card(team).select_button.get()); }
  void settle() { wait(MultiplayerSetup::TEAM_SLIDE_MAX_SECONDS + 0.05); }
  int rows_in_team_area() const { return screen->team_area()->get_child_count(); }
  // Team cards of the row at rest, left to right, by name.
  std::vector<std::string> row_names() const {
    std::vector<std::string> names;
    auto* row = screen->team_area()->get_child(-1);
    for (engine::Node* child : row->get_children())
      if (auto* label = child->find_child(engine::StringName("Name")))
        names.push_back(static_cast<engine::Label*>(label)->get_text());
    return names;
  }

  MultiplayerSetup* screen = nullptr;
};

TEST_F(MultiplayerSetupTest, AFreshScreenHasTwoEmptyTeamsAndNothingToStart) {
  ASSERT_NE(open_setup(), nullptr);
  EXPECT_EQ(team_names(), (std::vector<std::string>{"红队", "蓝队"}));
  EXPECT_EQ(screen->active_team_index(), 0);
  EXPECT_EQ(header(0), "红队 (0人)");
  EXPECT_EQ(header(1), "蓝队 (0人)");
  EXPECT_EQ(select_text(0), "✓ 已选中");
  EXPECT_EQ(select_text(1), "选择");
  EXPECT_EQ(screen->team_page_label()->get_text(), "1/1");
  EXPECT_TRUE(screen->start_button()->is_disabled());
  EXPECT_NEAR(screen->start_button()->get_opacity(), 0.5, 1e-6);
  EXPECT_TRUE(card(0).delete_button->is_disabled());
  EXPECT_TRUE(card(1).delete_button->is_disabled());
  EXPECT_EQ(screen->description()->get_text(),
            "[center]当前阵营：[color=#ff5555]红队[/color]。点击“选择”可切换阵营，点击左侧角色即可加入该阵营，"
            "右键角色头像可取消[/center]");
  EXPECT_TRUE(setup()->is_multiplayer_mode());
}

TEST_F(MultiplayerSetupTest, StartNeedsTwoTeamsWithMembers) {
  struct Case {
    std::vector<int> members;
    bool can_start;
  } cases[] = {{{0, 0}, false}, {{3, 0}, false}, {{0, 1}, false}, {{1, 1}, true}, {{2, 0, 1}, true}, {{0, 0, 4}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.members));
    ASSERT_NE(open_setup(), nullptr);
    for (std::size_t t = 0; t < c.members.size(); ++t) {
      if (t >= 2) add_team();
      settle();
      select_team(static_cast<int>(t));
      add_member(0, c.members[t]);
    }
    EXPECT_EQ(screen->start_button()->is_disabled(), !c.can_start);
    click(screen->start_button());
    driver.frame();
    EXPECT_EQ(tree.get_current_scene() == screen, !c.can_start);
  }
}

TEST_F(MultiplayerSetupTest, TeamsComeInTheLowestFreeColourUpToEight) {
  ASSERT_NE(open_setup(), nullptr);
  for (int i = 2; i < 8; ++i) {
    EXPECT_FALSE(screen->add_team_button()->is_disabled());
    add_team();
    settle();
  }
  EXPECT_EQ(team_names(), (std::vector<std::string>{"红队", "蓝队", "绿队", "黄队", "紫队", "橙队", "青队", "粉队"}));
  EXPECT_TRUE(screen->add_team_button()->is_disabled());
  add_team();
  EXPECT_EQ(screen->teams().size(), 8u);
  EXPECT_EQ(screen->team_page_label()->get_text(), "4/4");
  delete_team(6);
  settle();
  EXPECT_FALSE(screen->add_team_button()->is_disabled());
  // The freed colour comes back, at the end of the list.
  add_team();
  settle();
  EXPECT_EQ(screen->teams().back().name, "青队");
  EXPECT_EQ(screen->teams().back().color_index, 6);

  ASSERT_NE(open_setup(), nullptr);
  add_team();
  settle();
  ASSERT_EQ(screen->team_page(), 1);
  click(screen->team_prev_button());
  settle();
  delete_team(0);
  settle();
  add_team();
  settle();
  EXPECT_EQ(team_names(), (std::vector<std::string>{"蓝队", "绿队", "红队"}));
}

TEST_F(MultiplayerSetupTest, AddingAThirdTeamSlidesToItsPageIn028Seconds) {
  ASSERT_NE(open_setup(), nullptr);
  add_team();  // 绿队 on page 2
  settle();
  click(screen->team_prev_button());
  settle();
  ASSERT_EQ(screen->team_page(), 0);
  add_team();  // 黄队 joins 绿队 on page 2
  EXPECT_EQ(screen->team_page_label()->get_text(), "2/2");
  EXPECT_TRUE(screen->is_team_sliding());
  EXPECT_TRUE(screen->team_area()->is_clipping_contents());
  wait(0.28 - 2.5 * kFrame);
  EXPECT_EQ(rows_in_team_area(), 2);
  wait(2 * kFrame);
  EXPECT_EQ(rows_in_team_area(), 1);
  EXPECT_FALSE(screen->team_area()->is_clipping_contents());
  EXPECT_EQ(row_names(), (std::vector<std::string>{"绿队 (0人)", "黄队 (0人)"}));
  EXPECT_EQ(screen->active_team_index(), 0);
}

TEST_F(MultiplayerSetupTest, TeamSlidesLastLongerTheMorePagesTheyCross) {
  // A character press while the active team's card is three pages away
  // brings it back in one slide of 0.22 + 3 x 0.06 s.
  ASSERT_NE(open_setup(), nullptr);
  for (int i = 2; i < 8; ++i) add_team();
  settle();
  ASSERT_EQ(screen->team_page(), 3);
  add_member(0);
  EXPECT_EQ(screen->team_page(), 0);
  EXPECT_EQ(screen->teams()[0].actor_paths.size(), 1u);
  wait(0.40 - 2.5 * kFrame);
  EXPECT_TRUE(screen->is_team_sliding());
  wait(2 * kFrame);
  EXPECT_FALSE(screen->is_team_sliding());
  EXPECT_EQ(header(0), "红队 (1人)");
}

TEST_F(MultiplayerSetupTest, DeletingMovesTheActiveTeamAsTheRulesSay) {
  // The active second of three: the former third takes its place and the active look.
  ASSERT_NE(open_setup(), nullptr);
  add_team();
  settle();
  click(screen->team_prev_button());
  settle();
  select_team(1);
  delete_team(1);
  EXPECT_EQ(team_names(), (std::vector<std::string>{"红队", "绿队"}));
  EXPECT_EQ(screen->active_team_index(), 1);
  // The row of the same page is refilled: the old one leaves to -60 fading, the new one comes from +60.
  ASSERT_EQ(rows_in_team_area(), 2);
  auto* incoming = dynamic_cast<engine::Control*>(screen->team_area()->get_child(-1));
  EXPECT_GT(incoming->get_position().x, 0.0f);
  EXPECT_LT(incoming->get_opacity(), 1.0);
  EXPECT_EQ(select_text(1), "✓ 已选中");
  wait(0.2 + kFrame);
  EXPECT_EQ(rows_in_team_area(), 1);
  EXPECT_FLOAT_EQ(incoming->get_position().x, 0.0f);
  EXPECT_NEAR(incoming->get_opacity(), 1.0, 1e-6);

  // The active last of four, on its page: the team before it becomes active
  // at once while the deleted card fades out in place.
  ASSERT_NE(open_setup(), nullptr);
  add_team();
  add_team();
  settle();
  select_team(3);
  engine::PanelContainer* fading = card(3).card.get();
  delete_team(3);
  EXPECT_EQ(screen->active_team_index(), 2);
  EXPECT_EQ(select_text(2), "✓ 已选中");
  EXPECT_EQ(screen->team_page_label()->get_text(), "2/2");
  engine::Color green = MultiplayerSetup::TEAM_COLORS[2];
  EXPECT_EQ(screen->char_cards().front()->style().pressed.border_color, green);
  EXPECT_NE(screen->description()->get_text().find("[color=#57df7b]绿队[/color]"), std::string::npos);
  ASSERT_NE(fading, nullptr);
  engine::Weak<engine::PanelContainer> fading_weak(fading);
  EXPECT_TRUE(fading->is_inside_tree());
  wait(0.15 + kFrame);
  EXPECT_FALSE(fading_weak.get());
  EXPECT_EQ(row_names(), (std::vector<std::string>{"绿队 (0人)"}));
  EXPECT_EQ(screen->team_area()->get_child(-1)->get_child_count(), 2);  // an empty space keeps the width

  // Deleting the only card of the last page slides back to the page before, from the left.
  ASSERT_EQ(screen->team_page(), 1);
  delete_team(2);
  EXPECT_EQ(screen->team_page(), 0);
  EXPECT_TRUE(screen->is_team_sliding());
  EXPECT_LT(dynamic_cast<engine::Control*>(screen->team_area()->get_child(-1))->get_position().x, 0.0f);
}

TEST_F(MultiplayerSetupTest, ALeavingRowTakesNoClicks) {
  // 红队 deleted from three teams: 蓝队 moves up to index 0 while the old
  // row slides out. A right click on the old 红队 tile (where the new row
  // does not cover it yet) must not remove 蓝队's member.
  ASSERT_NE(open_setup(), nullptr);
  add_member(0);
  select_team(1);
  add_member(1);
  add_team();
  settle();
  click(screen->team_prev_button());
  settle();
  engine::Button* old_tile = screen->member_tiles(0).at(0);
  delete_team(0);
  ASSERT_EQ(team_names(), (std::vector<std::string>{"蓝队", "绿队"}));
  ASSERT_EQ(rows_in_team_area(), 2);
  engine::Rect2 r = old_tile->get_global_rect();
  driver.click({r.position.x + 4, r.position.y + r.size.y * 0.5f}, engine::MouseButton::Right);
  EXPECT_EQ(screen->teams()[0].actor_paths.size(), 1u);
}

TEST_F(MultiplayerSetupTest, ATeamHoldsTenMembersOnThreeMemberPages) {
  ASSERT_NE(open_setup(), nullptr);
  add_member(1, 11);
  const TeamConfig& red = screen->teams()[0];
  ASSERT_EQ(red.actor_paths.size(), 10u);
  for (const std::string& p : red.actor_paths) EXPECT_EQ(p, screen->actor_entries()[1].path);
  EXPECT_EQ(header(0), "红队 (10人)");
  EXPECT_EQ(screen->member_page(0), 2);  // each page holding a new member came into view
  EXPECT_EQ(card(0).member_paging.label->get_text(), "3/3");
  std::vector<std::size_t> per_page;
  for (int page = 2; page >= 0; --page) {
    settle();
    per_page.insert(per_page.begin(), screen->member_tiles(0).size());
    if (page > 0) click(card(0).member_paging.prev.get());
  }
  EXPECT_EQ(per_page, (std::vector<std::size_t>{4, 4, 2}));
}

TEST_F(MultiplayerSetupTest, MemberPagesSlideForNewMembersAndBackWhenTheirPageEmpties) {
  ASSERT_NE(open_setup(), nullptr);
  add_member(0, 4);
  ASSERT_EQ(screen->member_page(0), 0);
  add_member(0);  // the fifth opens page 2
  EXPECT_EQ(screen->member_page(0), 1);
  EXPECT_TRUE(screen->is_member_sliding(0));
  EXPECT_EQ(header(0), "红队 (5人)");
  EXPECT_EQ(card(0).member_paging.label->get_text(), "2/2");
  wait(0.22 - 2.5 * kFrame);
  EXPECT_EQ(card(0).member_area->get_child_count(), 2);
  wait(2 * kFrame);
  EXPECT_EQ(card(0).member_area->get_child_count(), 1);
  add_member(0);  // the sixth lands on the page shown: a plain refresh
  EXPECT_FALSE(screen->is_member_sliding(0));
  EXPECT_EQ(screen->member_tiles(0).size(), 2u);

  click(screen->member_tiles(0).at(1), engine::MouseButton::Right);
  EXPECT_EQ(screen->teams()[0].actor_paths.size(), 5u);
  EXPECT_FALSE(screen->is_member_sliding(0));
  click(screen->member_tiles(0).at(0), engine::MouseButton::Right);  // the only one on page 2
  EXPECT_EQ(screen->member_page(0), 0);
  EXPECT_TRUE(screen->is_member_sliding(0));
  EXPECT_EQ(card(0).member_paging.label->get_text(), "1/1");
  EXPECT_EQ(header(0), "红队 (4人)");
  EXPECT_LT(dynamic_cast<engine::Control*>(card(0).member_area->get_child(-1))->get_position().x, 0.0f);
  // A plain click on a tile removes nothing.
  settle();
  click(screen->member_tiles(0).at(0));
  EXPECT_EQ(screen->teams()[0].actor_paths.size(), 4u);
}

// A member tile's soft outer edge (a pixel beyond its rectangle) must not fall
// on the clip of its area, or its rounded corners come out cut; the area lies
// inside its card's border.
TEST_F(MultiplayerSetupTest, MemberTilesLieWhollyInsideTheirClippedAreaInsideTheCard) {
  auto encloses = [](engine::Rect2 outer, engine::Rect2 inner) {
    return inner.position.x >= outer.position.x && inner.position.y >= outer.position.y &&
           inner.end().x <= outer.end().x && inner.end().y <= outer.end().y;
  };
  for (bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    engine::set_mobile_platform_override(phone);
    ASSERT_NE(open_setup(), nullptr);
    add_member(0, 3);  // three tiles and an empty place
    settle();
    engine::Control* area = card(0).member_area.get();
    ASSERT_TRUE(area->is_clipping_contents());
    engine::Rect2 clip = area->get_global_rect();
    engine::Rect2 card_inside = card(0).card->get_global_rect().grow(-3.0f * 1.5f);
    EXPECT_TRUE(encloses(card_inside, clip));
    std::vector<engine::Button*> tiles = screen->member_tiles(0);
    ASSERT_EQ(tiles.size(), 3u);
    std::vector<engine::Control*> places(tiles.begin(), tiles.end());
    places.push_back(dynamic_cast<engine::Control*>(tiles.back()->get_parent()->get_child(-1)));
    ASSERT_NE(places.back(), nullptr);
    for (engine::Control* place : places) {
      engine::Rect2 drawn = place->get_global_rect().grow(1.0f);
      EXPECT_TRUE(encloses(clip, drawn)) << place->get_name().str() << " at " << drawn.position.x << ","
                                        << drawn.position.y << " " << drawn.size.x << "x" << drawn.size.y
                                        << " in " << clip.position.x << "," << clip.position.y << " "
                                        << clip.size.x << "x" << clip.size.y;
    }
  }
}

TEST_F(MultiplayerSetupTest, RemovalTakesOnlyTheEntryAtItsPlace) {
  ASSERT_NE(open_setup(), nullptr);
  add_member(0);
  add_member(1);
  add_member(0);
  click(screen->member_tiles(0).at(2), engine::MouseButton::Right);
  const auto& paths = screen->teams()[0].actor_paths;
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], screen->actor_entries()[0].path);
  EXPECT_EQ(paths[1], screen->actor_entries()[1].path);
  EXPECT_EQ(screen->active_team_index(), 0);
}

TEST_F(MultiplayerSetupTest, StartingPassesEveryTeamAndWarnsPastFifteen) {
  // 红队 (2), 蓝队 (empty), 绿队 (1): the battle gets two teams, the second keeping colour 2.
  ASSERT_NE(open_setup(), nullptr);
  add_member(0, 2);
  add_team();
  settle();
  select_team(2);
  add_member(1);
  click(screen->start_button());
  driver.frame();
  ASSERT_NE(dynamic_cast<BattleStage*>(tree.get_current_scene()), nullptr);
  std::vector<TeamConfig> teams = setup()->get_team_configs();
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].name, "红队");
  EXPECT_EQ(teams[0].actor_paths.size(), 2u);
  EXPECT_EQ(teams[1].name, "绿队");
  EXPECT_EQ(teams[1].color_index, 2);

  struct Case {
    int red, blue;
    bool warns;
  } cases[] = {{8, 7, false}, {10, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.red + c.blue);
    ASSERT_NE(open_setup(), nullptr);
    add_member(0, c.red);
    select_team(1);
    settle();
    add_member(0, c.blue);
    click(screen->start_button());
    driver.frame();
    if (!c.warns) {
      EXPECT_NE(dynamic_cast<BattleStage*>(tree.get_current_scene()), nullptr);
      EXPECT_EQ(setup()->get_spawn_entries().size(), 15u);
      continue;
    }
    ASSERT_EQ(tree.get_current_scene(), screen);
    ASSERT_TRUE(screen->warning_dialog()->is_visible());
    EXPECT_EQ(screen->warning_message()->get_text(),
              "这场战斗将会有16个人，人数过多有可能会导致地图无法容纳所有角色从而导致某些角色出界。出界的角色将会立刻死亡！");
    // The backdrop takes clicks: the screen behind does not react.
    click(screen->add_team_button());
    EXPECT_EQ(screen->teams().size(), 2u);
    click(screen->warning_back_button());
    EXPECT_FALSE(screen->warning_dialog()->is_visible());
    EXPECT_EQ(screen->teams()[0].actor_paths.size(), 10u);
    EXPECT_EQ(screen->teams()[1].actor_paths.size(), 6u);
    click(screen->start_button());
    click(screen->warning_continue_button());
    driver.frame();
    EXPECT_NE(dynamic_cast<BattleStage*>(tree.get_current_scene()), nullptr);
    EXPECT_EQ(setup()->get_spawn_entries().size(), 16u);
  }
}

TEST_F(MultiplayerSetupTest, BackDiscardsTheTeamsAndResetsToADuel) {
  ASSERT_NE(open_setup(), nullptr);
  add_member(0, 2);
  click(screen->back_button());
  driver.frame();
  EXPECT_EQ(current_scene_name(), "StartScreen");
  EXPECT_FALSE(setup()->is_multiplayer_mode());
  ASSERT_NE(open_setup(), nullptr);
  EXPECT_EQ(header(0), "红队 (0人)");
}

TEST_F(MultiplayerSetupTest, TheWheelPagesTheMemberAreaThenTheCharacterPanelThenTheTeamPanel) {
  use_fighters(20);  // three character pages
  ASSERT_NE(open_setup(), nullptr);
  add_member(0, 6);  // 红队 on its second member page
  add_team();
  settle();
  click(screen->team_prev_button());
  settle();
  click(card(0).member_paging.prev.get());
  settle();
  ASSERT_EQ(screen->member_page(0), 0);
  engine::Vec2 members = centre_of(card(0).member_area.get());
  engine::Vec2 characters = centre_of(screen->char_panel());
  engine::Vec2 team_panel_gap = centre_of(screen->add_team_button());
  struct Step {
    engine::Vec2 at;
    bool down;
    int member_page, char_page, team_page;
  } steps[] = {
      {members, true, 1, 0, 0},     {members, true, 1, 0, 0},  // the last member page: nothing further
      {characters, true, 1, 1, 0},  {characters, true, 1, 2, 0}, {characters, true, 1, 2, 0},
      {team_panel_gap, true, 1, 2, 1}, {team_panel_gap, false, 1, 2, 0}, {members, false, 0, 2, 0},
  };
  for (const Step& s : steps) {
    wheel(s.at, s.down);
    EXPECT_EQ(screen->member_page(0), s.member_page);
    EXPECT_EQ(screen->char_page(), s.char_page);
    EXPECT_EQ(screen->team_page(), s.team_page);
    settle();
  }
}

TEST_F(MultiplayerSetupTest, ANewSlideCutsTheRunningOneOfTheSameArea) {
  use_fighters(28);  // four character pages
  ASSERT_NE(open_setup(), nullptr);
  click(screen->char_next_button());
  ASSERT_TRUE(screen->is_char_sliding());
  auto* coming = dynamic_cast<engine::Control*>(screen->char_area()->get_child(-1));
  click(screen->char_next_button());
  // The page that was coming in leaves from rest; the one that was leaving is gone.
  EXPECT_EQ(screen->char_area()->get_child_count(), 2);
  EXPECT_EQ(screen->char_area()->get_child(0), coming);
  EXPECT_EQ(screen->char_page_label()->get_text(), "3/4");
  wait(0.22 - 2.5 * kFrame);
  EXPECT_TRUE(screen->is_char_sliding());
  wait(2 * kFrame);
  EXPECT_EQ(screen->char_area()->get_child_count(), 1);
  EXPECT_FLOAT_EQ(dynamic_cast<engine::Control*>(screen->char_area()->get_child(0))->get_position().x, 0.0f);
}

TEST_F(MultiplayerSetupTest, PhonesRemoveByDoubleTapAndIgnoreTheWheel) {
  engine::set_mobile_platform_override(true);
  ASSERT_NE(open_setup(), nullptr);
  EXPECT_NE(screen->description()->get_text().find("双击角色头像可取消"), std::string::npos);
  add_member(0, 6);
  settle();
  ASSERT_EQ(screen->member_page(0), 1);
  click(screen->member_tiles(0).at(0), engine::MouseButton::Right);
  EXPECT_EQ(screen->teams()[0].actor_paths.size(), 6u);
  wheel(centre_of(card(0).member_area.get()), false);
  EXPECT_EQ(screen->member_page(0), 1);
  double_click(screen->member_tiles(0).at(1));
  EXPECT_EQ(screen->teams()[0].actor_paths.size(), 5u);
}

// Fingers need larger targets than a mouse: the phone form's cards and tiles
// are at least as large as the desktop's.
TEST_F(MultiplayerSetupTest, PhonesGetTheLargerTapTargets) {
  auto sizes = [this] {
    open_setup();
    add_member(0);
    settle();
    return std::pair(screen->char_cards().at(0)->get_size(), screen->member_tiles(0).at(0)->get_size());
  };
  const auto [desktop_card, desktop_tile] = sizes();
  engine::set_mobile_platform_override(true);
  const auto [phone_card, phone_tile] = sizes();
  EXPECT_GT(phone_card.x, desktop_card.x);
  EXPECT_GT(phone_card.y, desktop_card.y);
  EXPECT_GT(phone_tile.x, desktop_tile.x);
  EXPECT_GT(phone_tile.y, desktop_tile.y);
}

TEST_F(MultiplayerSetupTest, TheDeleteButtonGrowsUnderThePointerOnlyWhileEnabled) {
  ASSERT_NE(open_setup(), nullptr);
  engine::Button* disabled = card(0).delete_button.get();
  tree.push_input(engine::InputEvent::mouse_motion(centre_of(disabled), {}));
  wait(0.2);
  EXPECT_FLOAT_EQ(disabled->get_scale().x, 1.0f);
  add_team();
  settle();
  engine::Button* del = card(2).delete_button.get();
  tree.push_input(engine::InputEvent::mouse_motion(centre_of(del), {}));
  wait(0.15 + kFrame);
  EXPECT_NEAR(del->get_scale().x, 1.25f, 1e-4);
  tree.push_input(engine::InputEvent::mouse_motion({5, 700}, {}));
  wait(0.15 + kFrame);
  EXPECT_NEAR(del->get_scale().x, 1.0f, 1e-4);
}

TEST_F(MultiplayerSetupTest, TheNextScenesAreWarmedOnePerFrameAfterTheScreenAppears) {
  SceneCache::clear_cache();
  open_setup();  // ready, then one frame
  EXPECT_TRUE(SceneCache::is_cached(START_SCREEN));
  EXPECT_FALSE(SceneCache::is_cached(BATTLE_STAGE));
  driver.frame();
  EXPECT_TRUE(SceneCache::is_cached(BATTLE_STAGE));
}

}  // namespace

// A fighter chosen here starts decoding at once on other threads, while the
// player goes on choosing: its images are decoded before any start is pressed.
TEST_F(MultiplayerSetupTest, ChosenFightersDecodeWhileTheScreenShows) {
  open_setup();
  expect_decoded_while_the_screen_shows(screen->actor_entries().at(0).path, [&] { add_member(0, 3); });
}
