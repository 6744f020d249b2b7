// The duel's character select, driven by pointer input: picking, confirming
// down to the battle setup and the battle stage, paging with arrows and the
// wheel, slide timing and cut-short slides, and the phone forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/stages/battle_stage.hpp"
#include "game/menus/character_select.hpp"
#include "support/menu_fixture.hpp"

using namespace game;
using game::testing::MenuFixture;

namespace {

class CharacterSelectTest : public MenuFixture {
 protected:
  CharacterSelect* open_select() { return screen = open<CharacterSelect>(CharacterSelect::SCENE_PATH); }
  // Frames enough for any page slide to end.
  void settle() { wait(CharacterSelect::PAGE_SLIDE_SECONDS + 0.05); }
  int grids_in_area() const { return screen->grid_area()->get_child_count(); }
  engine::Control* newest_grid() const {
    return dynamic_cast<engine::Control*>(screen->grid_area()->get_child(-1));
  }
  std::vector<std::string> page_names() const {
    std::vector<std::string> names;
    for (engine::Button* b : screen->page_buttons()) names.push_back(b->find_child_of_type<engine::Label>()->get_text());
    return names;
  }
  int empty_cells_shown() const {
    int n = 0;
    for (engine::Node* c : newest_grid()->get_children()) n += dynamic_cast<engine::Button*>(c) == nullptr;
    return n;
  }

  CharacterSelect* screen = nullptr;
};

// The duel starts without waiting for its fighters: a pick sets them decoding.
TEST_F(CharacterSelectTest, PickedFightersDecodeWhileTheScreenShows) {
  ASSERT_NE(open_select(), nullptr);
  ASSERT_GE(screen->actor_entries().size(), 2u);
  const std::string path = screen->actor_entries()[1].path;
  expect_decoded_while_the_screen_shows(path, [&] {
    click(screen->actor_button(path));
    EXPECT_EQ(screen->selected_actor_path(), path);
  });
}

TEST_F(CharacterSelectTest, PagesHoldTwelveFightersRowByRow) {
  struct Case {
    int fighters;
    int pages;
    int shown_on_last;
  } cases[] = {{0, 1, 0}, {12, 1, 12}, {13, 2, 1}, {25, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fighters);
    use_fighters(c.fighters);
    ASSERT_NE(open_select(), nullptr);
    EXPECT_EQ(screen->page_count(), c.pages);
    EXPECT_EQ(screen->page_label()->get_text(), engine::strfmt("1/%d", c.pages));
    EXPECT_TRUE(screen->prev_page_button()->is_disabled());
    EXPECT_NEAR(screen->prev_page_button()->get_opacity(), 0.35, 1e-6);
    EXPECT_EQ(screen->next_page_button()->is_disabled(), c.pages == 1);
    for (int p = 1; p < c.pages; ++p) {
      click(screen->next_page_button());
      settle();
    }
    EXPECT_EQ(static_cast<int>(screen->page_buttons().size()), c.shown_on_last);
    EXPECT_EQ(empty_cells_shown(), CharacterSelect::CHARS_PER_PAGE - c.shown_on_last);
    EXPECT_TRUE(screen->next_page_button()->is_disabled());
    EXPECT_EQ(screen->prev_page_button()->is_disabled(), c.pages == 1);
    EXPECT_TRUE(screen->confirm_button()->is_disabled());
  }
  // Page 2 of 13 starts with the thirteenth fighter.
  use_fighters(13);
  ASSERT_NE(open_select(), nullptr);
  click(screen->next_page_button());
  settle();
  EXPECT_EQ(page_names(), std::vector<std::string>{"F13"});
  EXPECT_EQ(screen->page_label()->get_text(), "2/2");
}

TEST_F(CharacterSelectTest, BothPlayersConfirmDownToTheBattleStage) {
  ASSERT_NE(open_select(), nullptr);
  ASSERT_GE(screen->actor_entries().size(), 2u);
  EXPECT_EQ(screen->actor_entries().front().path, ActorCatalog::DEFAULT_ACTOR_PATH);
  std::string p1 = screen->actor_entries()[1].path;
  std::string p1_name = screen->actor_entries()[1].definition->display_name;
  EXPECT_EQ(screen->phase_label()->get_text(), "P1 选择角色");
  EXPECT_EQ(screen->player_card_text(0), "待选择");
  EXPECT_EQ(screen->player_card_text(1), "待选择");
  EXPECT_TRUE(screen->is_player_card_active(0));
  EXPECT_EQ(screen->hint_label()->get_text(), "点击头像框后确认");

  // Pressing confirm without a pick does nothing.
  click(screen->confirm_button());
  EXPECT_EQ(screen->current_player(), 0);

  // A pick can be replaced any number of times before confirming.
  click(screen->actor_button(ActorCatalog::DEFAULT_ACTOR_PATH));
  click(screen->actor_button(p1));
  EXPECT_EQ(screen->selected_actor_path(), p1);
  EXPECT_TRUE(screen->is_pending_look(screen->actor_button(p1)));
  EXPECT_FALSE(screen->is_pending_look(screen->actor_button(ActorCatalog::DEFAULT_ACTOR_PATH)));
  EXPECT_EQ(screen->hint_label()->get_text(), "已选择：" + p1_name);
  EXPECT_EQ(screen->player_card_text(0), p1_name);
  EXPECT_FALSE(screen->confirm_button()->is_disabled());

  click(screen->confirm_button());
  EXPECT_EQ(setup()->get_player_actor_path(0), p1);
  EXPECT_EQ(screen->current_player(), 1);
  EXPECT_EQ(screen->phase_label()->get_text(), "P2 选择角色");
  EXPECT_EQ(screen->phase_label()->get_text_style().color, CharacterSelect::PLAYER_COLORS[1]);
  EXPECT_TRUE(screen->confirm_button()->is_disabled());
  EXPECT_EQ(screen->player_card_text(0), p1_name);
  EXPECT_FALSE(screen->is_player_card_active(0));
  EXPECT_TRUE(screen->is_player_card_active(1));
  EXPECT_EQ(screen->player_card_text(1), "待选择");
  EXPECT_FALSE(screen->is_pending_look(screen->actor_button(p1)));

  // P2 takes the same fighter; the battle starts with it on both sides.
  click(screen->actor_button(p1));
  EXPECT_EQ(screen->player_card_text(1), p1_name);
  click(screen->confirm_button());
  driver.frame();
  EXPECT_NE(dynamic_cast<BattleStage*>(tree.get_current_scene()), nullptr);
  EXPECT_EQ(setup()->get_player_actor_path(0), p1);
  EXPECT_EQ(setup()->get_player_actor_path(1), p1);
  EXPECT_FALSE(setup()->is_multiplayer_mode());
}

TEST_F(CharacterSelectTest, BackLeavesInEitherTurnAndAVisitStartsAfresh) {
  ASSERT_NE(open_select(), nullptr);
  std::string path = screen->actor_entries().front().path;
  click(screen->actor_button(path));
  click(screen->confirm_button());
  ASSERT_EQ(screen->current_player(), 1);
  click(screen->back_button());
  driver.frame();
  EXPECT_EQ(current_scene_name(), "StartScreen");
  // What was confirmed stays until the next reset, which the next visit does.
  EXPECT_EQ(setup()->get_player_actor_path(0), path);

  ASSERT_NE(open_select(), nullptr);
  EXPECT_EQ(screen->current_player(), 0);
  EXPECT_EQ(screen->player_card_text(0), "待选择");
  EXPECT_EQ(screen->player_card_text(1), "待选择");
  EXPECT_EQ(setup()->get_player_actor_path(0), ActorCatalog::DEFAULT_ACTOR_PATH);
}

TEST_F(CharacterSelectTest, APickKeepsItsLookAcrossPageTurns) {
  use_fighters(13);
  ASSERT_NE(open_select(), nullptr);
  click(screen->actor_button(fighter_path(2)));
  click(screen->next_page_button());
  settle();
  EXPECT_EQ(screen->actor_button(fighter_path(2)), nullptr);  // only the page shown has buttons
  EXPECT_EQ(screen->hint_label()->get_text(), "已选择：F02");
  click(screen->prev_page_button());
  settle();
  EXPECT_TRUE(screen->is_pending_look(screen->actor_button(fighter_path(2))));
  EXPECT_EQ(screen->hint_label()->get_text(), "已选择：F02");
  EXPECT_FALSE(screen->confirm_button()->is_disabled());
}

TEST_F(CharacterSelectTest, SlidesTakeTheirTimeAndANewOneCutsTheRunningOneShort) {
  use_fighters(25);
  ASSERT_NE(open_select(), nullptr);
  click(screen->next_page_button());  // the press lands one frame before the release
  EXPECT_EQ(grids_in_area(), 2);
  EXPECT_TRUE(screen->is_page_sliding());
  // 0.22 s in all: running a little before, done just after.
  wait(CharacterSelect::PAGE_SLIDE_SECONDS - 2.5 / 60.0);
  EXPECT_EQ(grids_in_area(), 2);
  wait(2.0 / 60.0);
  EXPECT_EQ(grids_in_area(), 1);
  EXPECT_FLOAT_EQ(newest_grid()->get_position().x, 0.0f);

  click(screen->prev_page_button());
  ASSERT_EQ(grids_in_area(), 2);
  engine::Control* coming = newest_grid();
  EXPECT_GT(coming->get_position().x, -screen->grid_area()->get_size().x - 12.0f);
  EXPECT_LT(coming->get_position().x, 0.0f);
  // A second turn mid-slide: the page that was coming in snaps to rest and
  // leaves from there; the page that was leaving is gone at once.
  click(screen->next_page_button());
  EXPECT_EQ(grids_in_area(), 2);
  EXPECT_EQ(screen->grid_area()->get_child(0), coming);
  EXPECT_EQ(screen->char_page(), 1);
  settle();
  EXPECT_EQ(grids_in_area(), 1);
  EXPECT_EQ(page_names().front(), "F13");
}

TEST_F(CharacterSelectTest, TheWheelOverTheFighterPanelTurnsOnePagePerStep) {
  use_fighters(25);
  ASSERT_NE(open_select(), nullptr);
  engine::Vec2 over_panel = centre_of(screen->fighter_panel());
  engine::Vec2 elsewhere = centre_of(screen->back_button());
  struct Step {
    engine::Vec2 at;
    bool down;
    int page_after;
  } steps[] = {
      {elsewhere, true, 0}, {over_panel, true, 1}, {over_panel, true, 2},
      {over_panel, true, 2}, {over_panel, false, 1}, {over_panel, false, 0}, {over_panel, false, 0},
  };
  for (const Step& s : steps) {
    wheel(s.at, s.down);
    EXPECT_EQ(screen->char_page(), s.page_after);
    settle();
  }
  // At the end of the list a step still ends a running slide at once.
  wheel(over_panel, true);
  ASSERT_TRUE(screen->is_page_sliding());
  wheel(over_panel, false);
  EXPECT_EQ(screen->char_page(), 0);
  wheel(over_panel, false);
  EXPECT_FALSE(screen->is_page_sliding());
  EXPECT_EQ(grids_in_area(), 1);
  EXPECT_FLOAT_EQ(newest_grid()->get_position().x, 0.0f);
}

TEST_F(CharacterSelectTest, PhonesGetLargerButtonsAndNoWheelPaging) {
  use_fighters(13);
  engine::set_mobile_platform_override(true);
  ASSERT_NE(open_select(), nullptr);
  EXPECT_FLOAT_EQ(screen->page_buttons().front()->get_size().x, 165.0f);
  EXPECT_FLOAT_EQ(screen->confirm_button()->get_size().x, 320.0f);
  wheel(centre_of(screen->fighter_panel()), true);
  EXPECT_EQ(screen->char_page(), 0);
  // Everything fits the 1280 x 720 view.
  for (engine::Control* c : {screen->fighter_panel(), static_cast<engine::Control*>(screen->back_button())}) {
    engine::Rect2 r = c->get_global_rect();
    EXPECT_GE(r.position.x, 0.0f);
    EXPECT_GE(r.position.y, 0.0f);
    EXPECT_LE(r.position.x + r.size.x, 1280.0f);
    EXPECT_LE(r.position.y + r.size.y, 720.0f);
  }
}

TEST_F(CharacterSelectTest, OnlyTheDefaultAnimationGivesAButtonItsImage) {
  use_fighters(1);
  copy_game_file("assets/actors/brolo/idle_0.png");
  // A default animation without frames: no other animation is tried here.
  write_fighter("fighter_02", R"({"id": "fighter_02", "display_name": "", "default_animation": "idle",
      "sprite_frames": {"idle": {"frames": []}, "run": {"frames": ["assets/actors/brolo/idle_0"]}}})");
  write_fighter("fighter_03", R"({"id": "fighter_03", "display_name": "F03", "default_animation": "idle",
      "sprite_frames": {"idle": {"frames": ["assets/actors/brolo/idle_0"]}}})");
  ASSERT_NE(open_select(), nullptr);
  auto has_image = [](engine::Button* b) { return b->find_child_of_type<engine::TextureRect>() != nullptr; };
  EXPECT_FALSE(has_image(screen->actor_button(fighter_path(1))));  // no frame set at all
  EXPECT_FALSE(has_image(screen->actor_button(fighter_path(2))));
  EXPECT_TRUE(has_image(screen->actor_button(fighter_path(3))));
  EXPECT_EQ(page_names(), (std::vector<std::string>{"F01", "fighter_02", "F03"}));  // an empty name shows the id

  click(screen->actor_button(fighter_path(2)));
  EXPECT_FALSE(screen->player_card_has_image(0));
  EXPECT_EQ(screen->player_card_text(0), "fighter_02");
  click(screen->actor_button(fighter_path(3)));
  EXPECT_TRUE(screen->player_card_has_image(0));
}

TEST_F(CharacterSelectTest, TheNextScenesAreWarmedOnePerFrameAfterTheScreenAppears) {
  SceneCache::clear_cache();
  open_select();  // ready, then one frame
  EXPECT_TRUE(SceneCache::is_cached(START_SCREEN));
  EXPECT_FALSE(SceneCache::is_cached(BATTLE_STAGE));
  driver.frame();
  EXPECT_TRUE(SceneCache::is_cached(BATTLE_STAGE));
}

}  // namespace
