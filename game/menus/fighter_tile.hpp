#pragma once
// What the setup screens show of a fighter (its name and portrait) and the
// square picture-and-name button they show it on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/canvas.hpp"
#include "engine/ui/ui.hpp"
#include "game/fighter/actor_catalog.hpp"
#include "game/fighter/actor_definition.hpp"

namespace game {

namespace fighter_tile {

// The display name, or the id when the name is empty; `fallback` without a record.
std::string display_name(const ActorDefinition* definition, const char* fallback);
// Frame 0 of the default animation, and nothing else (the duel select's buttons).
std::shared_ptr<engine::Texture> default_animation_image(const ActorDefinition* definition);
// Frame 0 of the default animation, or of the first animation when the
// default one does not exist; nothing when that animation has no frames.
std::shared_ptr<engine::Texture> portrait_image(const ActorDefinition* definition);
// The record of a path among the entries; null when the path is not there.
const ActorDefinition* find_definition(const std::vector<ActorCatalogEntry>& entries, const std::string& path);

struct Look {
  float side = 118.0f;
  float image_side = 76.0f;
  int name_font = 15;
};

// Fills `parent` (a button or a panel) with a centred image above a name cut
// with an ellipsis; neither takes the mouse. A null image leaves the name alone.
void fill(engine::Control* parent, const std::shared_ptr<engine::Texture>& image, const std::string& name,
          const Look& look);
// A square button without text showing the image above the name; it takes
// keyboard focus by click but never draws a focus frame.
engine::Button* make_button(engine::Control* parent, const std::shared_ptr<engine::Texture>& image,
                            const std::string& name, const Look& look);
// A faint empty square that takes no clicks; `plus` draws a grey "+" in it.
engine::Control* make_empty_cell(engine::Control* parent, float side, bool plus = false);

// One page of `per_page` cells in rows of `columns`, `gap` apart, added to
// `area`: `make_cell` builds the cell of each entry from page x per_page on,
// the rest are faint empty squares of `side`.
using CellMaker = std::function<void(engine::GridContainer* grid, const ActorCatalogEntry& entry)>;
engine::GridContainer* build_page_cells(engine::Control* area, const std::vector<ActorCatalogEntry>& entries, int page,
                                        int per_page, int columns, float gap, float side, const CellMaker& make_cell);

// One page of fighters: `per_page` cells in rows of `columns`, `gap` apart,
// added to `area`. The entries from page x per_page on become fighter
// buttons (with the portrait `image` gives, marked for the character-select
// sound; a press calls `on_press` with the path), the rest faint empty
// squares. Each button is appended to `cells`.
struct GridCell {
  std::string path;
  engine::Weak<engine::Button> button;
};
using ImageOf = std::shared_ptr<engine::Texture> (*)(const ActorDefinition*);
engine::GridContainer* build_page_grid(engine::Control* area, const std::vector<ActorCatalogEntry>& entries, int page,
                                       int per_page, int columns, float gap, const Look& look, ImageOf image,
                                       const char* unknown_name, std::function<void(const std::string&)> on_press,
                                       const engine::Object* owner, std::vector<GridCell>& cells);

// Every state of a button in one box (the tile keeps its look under the pointer).
void set_all_states(engine::ButtonStyle& style, const engine::StyleBox& box);

}  // namespace fighter_tile

}  // namespace game
