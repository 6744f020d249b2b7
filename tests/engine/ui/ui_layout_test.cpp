// Layout of controls: anchors and presets, boxes with stretch ratios and
// separation, grids, margins, centring, and controls that ride 2D nodes.
#include <gtest/gtest.h>

#include "engine/core/node2d.hpp"
#include "engine/render/camera2d.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/widgets.hpp"
#include "support/ui_fixture.hpp"

using namespace engine;

class UiLayout : public UiFixture {};

namespace {

// `min` is the minimum size along the box's axis. `ratio` is set on each child but weighs only
// among those that expand.
struct ChildSpec {
  float min;
  bool expand;
  float ratio;
};

// `expected` needs an entry for each child, as the test reads it by the child's index.
struct BoxCase {
  const char* what;
  bool vertical;
  float separation;
  float length;  // box size along its axis
  BoxAlignment alignment;
  std::vector<ChildSpec> children;
  std::vector<std::pair<float, float>> expected;  // (offset, size) along the axis
};

// gtest finds this by argument-dependent lookup, so it has to sit in the namespace of BoxCase. A
// failing case is then shown by its description instead of its raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

class BoxLayout : public UiFixture, public ::testing::WithParamInterface<BoxCase> {};

}  // namespace

TEST_P(BoxLayout, PlacesChildrenAlongTheAxis) {
  const BoxCase& c = GetParam();
  // The casts give both branches of the conditional one type; it would not convert two different
  // derived pointers to their common base by itself.
  BoxContainer* box = c.vertical ? static_cast<BoxContainer*>(screen->make_child<VBoxContainer>())
                                 : static_cast<BoxContainer*>(screen->make_child<HBoxContainer>());
  box->set_separation(c.separation);
  box->set_alignment(c.alignment);
  box->set_size(c.vertical ? Vec2(40.0f, c.length) : Vec2(c.length, 40.0f));
  std::vector<Control*> kids;
  for (const ChildSpec& s : c.children) {
    auto* k = box->make_child<Control>();
    k->set_custom_minimum_size(c.vertical ? Vec2(10.0f, s.min) : Vec2(s.min, 10.0f));
    if (s.expand) {
      if (c.vertical) {
        k->set_v_size_flags(SIZE_EXPAND_FILL);
      } else {
        k->set_h_size_flags(SIZE_EXPAND_FILL);
      }
    }
    k->set_stretch_ratio(s.ratio);
    kids.push_back(k);
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    Rect2 r = kids[i]->get_rect();
    float at = c.vertical ? r.position.y : r.position.x;
    float len = c.vertical ? r.size.y : r.size.x;
    EXPECT_FLOAT_EQ(at, c.expected[i].first) << c.what << ", child " << i;
    EXPECT_FLOAT_EQ(len, c.expected[i].second) << c.what << ", child " << i;
    // The cross axis is filled.
    EXPECT_FLOAT_EQ(c.vertical ? r.size.x : r.size.y, 40.0f) << c.what;
  }
}

// In the first case 300 less the 50 and two gaps leaves 230; a third is 76.67, cut to 76, and the
// last child takes the other 154. In the second, halves of 290 would be 145, but the minimum of
// 200 wins and leaves 90. Two children and a gap take 110, so centring starts at (300 - 110) / 2 =
// 95, and end alignment without a gap at 300 - 100 = 200. The vertical box leaves 100 - 4 - 30 =
// 66. In the last, 110 does not fit into 80, and the children keep their minimums.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxLayout,
    ::testing::Values(
        BoxCase{"ratios 1:2 share what the fixed child leaves", false, 10, 300, BoxAlignment::Begin,
                {{50, false, 1}, {20, true, 1}, {20, true, 2}},
                {{0, 50}, {60, 76}, {146, 154}}},
        BoxCase{"an expanding child never goes below its minimum", false, 10, 300, BoxAlignment::Begin,
                {{0, true, 1}, {200, true, 1}},
                {{0, 90}, {100, 200}}},
        BoxCase{"without expansion the alignment places the group", false, 10, 300, BoxAlignment::Center,
                {{50, false, 1}, {50, false, 1}},
                {{95, 50}, {155, 50}}},
        BoxCase{"end alignment", false, 0, 300, BoxAlignment::End, {{50, false, 1}, {50, false, 1}},
                {{200, 50}, {250, 50}}},
        BoxCase{"vertical box", true, 4, 100, BoxAlignment::Begin, {{10, true, 1}, {30, false, 1}},
                {{0, 66}, {70, 30}}},
        BoxCase{"too small: the box grows to its minimum", false, 10, 80, BoxAlignment::Begin,
                {{50, false, 1}, {50, false, 1}},
                {{0, 50}, {60, 50}}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(UiLayout, BoxSkipsHiddenChildrenAndReflowsWhenTheyShow) {
  auto* box = screen->make_child<HBoxContainer>();
  box->set_separation(5);
  auto* a = box->make_child<Control>();
  auto* b = box->make_child<Control>();
  auto* c = box->make_child<Control>();
  for (Control* k : {a, b, c}) k->set_custom_minimum_size({20, 20});
  b->hide();
  // A hidden child takes neither its size nor a gap, so `c` starts at 20 + 5 = 25. Once `b` shows,
  // it starts at 20 + 5 + 20 + 5 = 50.
  EXPECT_FLOAT_EQ(c->get_position().x, 25.0f);
  EXPECT_FLOAT_EQ(box->get_combined_minimum_size().x, 45.0f);
  b->show();
  EXPECT_FLOAT_EQ(c->get_position().x, 50.0f);
  // A child growing its minimum widens the box and pushes its neighbours.
  a->set_custom_minimum_size({60, 20});
  EXPECT_FLOAT_EQ(c->get_position().x, 90.0f);
}

TEST_F(UiLayout, CrossAxisShrinkFlagsCentreAndEnd) {
  auto* box = screen->make_child<HBoxContainer>();
  box->set_size({200, 40});
  auto* mid = box->make_child<Control>();
  mid->set_custom_minimum_size({10, 10});
  mid->set_v_size_flags(SIZE_SHRINK_CENTER);
  auto* end = box->make_child<Control>();
  end->set_custom_minimum_size({10, 10});
  end->set_v_size_flags(SIZE_SHRINK_END);
  // No separation is set here, so the default gap of 4 puts `end` at x = 10 + 4 = 14. Downwards,
  // centring gives (40 - 10) / 2 = 15 and the end 40 - 10 = 30.
  EXPECT_EQ(mid->get_rect(), Rect2(0, 15, 10, 10));
  EXPECT_EQ(end->get_rect(), Rect2(14, 30, 10, 10));
}

TEST_F(UiLayout, GridColumnsAndGaps) {
  auto* grid = screen->make_child<GridContainer>();
  grid->set_columns(3);
  grid->set_h_separation(12);
  grid->set_v_separation(6);
  std::vector<Control*> cells;
  for (int i = 0; i < 5; ++i) {
    auto* c = grid->make_child<Control>();
    c->set_custom_minimum_size({40, 30});
    cells.push_back(c);
  }
  cells[1]->set_custom_minimum_size({60, 30});  // widens the whole middle column
  EXPECT_EQ(grid->get_combined_minimum_size(), Vec2(40 + 60 + 40 + 24, 66));
  // Cell 4 is in the second column of the second row: x = 40 + 12 = 52, y = 30 + 6 = 36, and its
  // width is the 60 that cell 1 gave the column. Cell 2 starts at 52 + 60 + 12 = 124.
  EXPECT_EQ(cells[4]->get_rect(), Rect2(52, 36, 60, 30));
  EXPECT_EQ(cells[2]->get_rect(), Rect2(124, 0, 40, 30));
}

TEST_F(UiLayout, AnchorPresetsFollowTheView) {
  auto* full = screen->make_child<Control>();
  full->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 20);
  auto* corner = screen->make_child<Control>();
  corner->set_custom_minimum_size({100, 50});
  corner->set_anchors_and_offsets_preset(LayoutPreset::BottomRight);
  auto* centre = screen->make_child<Control>();
  centre->set_size({200, 100});
  centre->set_anchors_and_offsets_preset(LayoutPreset::Center);
  // The view starts at 1280 by 720, so 20 on each side leaves 1240 by 680, and the centred control
  // starts at (1280 - 200) / 2 = 540.
  EXPECT_EQ(full->get_rect(), Rect2(20, 20, 1240, 680));
  EXPECT_EQ(corner->get_rect(), Rect2(1180, 670, 100, 50));
  EXPECT_EQ(centre->get_rect(), Rect2(540, 310, 200, 100));

  set_view_size({720, 1280});
  EXPECT_EQ(full->get_rect(), Rect2(20, 20, 680, 1240));
  EXPECT_EQ(corner->get_rect(), Rect2(620, 1230, 100, 50));
  EXPECT_EQ(centre->get_rect(), Rect2(260, 590, 200, 100));
  // A corner-anchored control whose content grows grows away from its corner.
  corner->set_custom_minimum_size({150, 80});
  // The right and bottom edges stay at 720 and 1280: 720 - 150 = 570 and 1280 - 80 = 1200.
  EXPECT_EQ(corner->get_rect(), Rect2(570, 1200, 150, 80));
  set_view_size({1280, 720});
}

TEST_F(UiLayout, MarginAndCentreContainers) {
  auto* margin = screen->make_child<MarginContainer>();
  margin->set_margins(10, 20, 30, 40);
  margin->set_size({300, 200});
  auto* inner = margin->make_child<CenterContainer>();
  auto* item = inner->make_child<Control>();
  item->set_custom_minimum_size({60, 40});
  // The margins are left, top, right and bottom: 300 - 10 - 30 = 260 wide and 200 - 20 - 40 = 140
  // high. The item's rectangle counts from `inner`, so its x is (260 - 60) / 2 = 100.
  EXPECT_EQ(inner->get_rect(), Rect2(10, 20, 260, 140));
  EXPECT_EQ(item->get_rect(), Rect2(100, 50, 60, 40));
  EXPECT_EQ(margin->get_combined_minimum_size(), Vec2(100, 100));
}

TEST_F(UiLayout, ControlUnderA2DNodeMovesWithItAndTheCamera) {
  auto* world = tree.root()->make_child<Node2D>("World");
  auto* fighter = world->make_child<Node2D>("Fighter");
  fighter->set_position({400, 300});
  auto* tag = fighter->make_child<Control>("Tag");
  tag->set_rect(Rect2(-40, -60, 80, 30));
  EXPECT_EQ(tag->get_global_rect(), Rect2(360, 240, 80, 30));
  fighter->set_position({500, 300});
  EXPECT_EQ(tag->get_global_rect(), Rect2(460, 240, 80, 30));

  // Seen through a camera centred on the fighter at zoom 2, the tag sits around the view centre.
  auto* cam = world->make_child<Camera2D>("Cam");
  cam->set_position({500, 300});
  cam->set_zoom({2, 2});
  cam->make_current();
  // Screen points go back through the camera: (640, 360) is the world point (500, 300). The tag
  // covers 460 to 540 by 240 to 270 in the world, so 560 to 720 by 240 to 300 on screen; (570,
  // 260) is inside and (730, 360) is not.
  EXPECT_TRUE(tag->has_screen_point({640 - 70, 360 - 100}));
  EXPECT_FALSE(tag->has_screen_point({640 + 90, 360}));
  EXPECT_EQ(tag->screen_to_local({640, 360}), Vec2(40, 60));
}

TEST_F(UiLayout, PivotScaleAndRotationLeaveLayoutAlone) {
  auto* box = screen->make_child<HBoxContainer>();
  auto* a = box->make_child<Control>();
  auto* b = box->make_child<Control>();
  a->set_custom_minimum_size({100, 100});
  b->set_custom_minimum_size({100, 100});
  a->set_pivot_offset({50, 50});
  a->set_scale({0.5f, 0.5f});
  // `b` is placed after the full 100 of `a` plus the default gap of 4, as if `a` were not scaled.
  EXPECT_FLOAT_EQ(b->get_position().x, 104.0f);
  // Scaled about its centre, the visible part of `a` is its middle half.
  EXPECT_EQ(a->get_global_rect(), Rect2(25, 25, 50, 50));
  EXPECT_TRUE(a->has_screen_point({30, 30}));
  EXPECT_FALSE(a->has_screen_point({20, 20}));
}

namespace {
// A column that counts its layout passes.
class CountingColumn : public VBoxContainer {
 public:
  int passes = 0;
  void _layout_children() override {
    ++passes;
    VBoxContainer::_layout_children();
  }
};
}  // namespace

// Portraits drifting over a screen move and resize every frame: that lays out
// the portrait and what it holds, never the rest of the screen; a control a
// container places is still put back by it.
TEST_F(UiLayout, AControlItsParentDoesNotPlaceMovesWithoutLayingOutTheScreen) {
  auto* column = screen->make_child<CountingColumn>();
  column->set_rect(Rect2(0, 0, 200, 300));
  auto* placed = column->make_child<Control>();
  placed->set_custom_minimum_size({50, 40});
  auto* free_layer = screen->make_child<Control>("Layer");
  free_layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  auto* portrait = free_layer->make_child<Control>("Portrait");
  auto* fill = portrait->make_child<Control>("Fill");
  fill->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
  EXPECT_EQ(placed->get_rect(), Rect2(0, 0, 200, 40));
  // Read after the check above has asked for the laid-out rectangle, so that first pass is not
  // charged to the moves below.
  const int passes = column->passes;
  for (int i = 0; i < 10; ++i) {
    portrait->set_rect(Rect2(10.5f + i, 20, 30 + i, 40));
    EXPECT_EQ(portrait->get_rect(), Rect2(10.5f + i, 20, 30 + i, 40));
    EXPECT_EQ(fill->get_size(), Vec2(30 + i, 40)) << "what it holds follows it";
  }
  EXPECT_EQ(column->passes, passes) << "the column was not laid out again";
  placed->set_position({70, 90});
  EXPECT_EQ(placed->get_rect(), Rect2(0, 0, 200, 40)) << "the column puts its child back";
  EXPECT_GT(column->passes, passes);
  // Moved under the column, the portrait is the column's to place.
  portrait->reparent(column);
  portrait->set_position({300, 300});
  // The column overrides the position just set: below `placed`, which is 40 high, the default gap
  // of 4 makes y = 44.
  EXPECT_EQ(portrait->get_position(), Vec2(0, 44));
}
