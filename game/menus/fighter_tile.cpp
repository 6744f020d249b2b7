/*
 * Turns catalog entries into the cells of a selection page. build_page_grid supplies a cell maker
 * to build_page_cells, which walks one page of entries and pads the rest with empty squares; the
 * maker gets its name and image from the lookup helpers and hands them to make_button, whose
 * content comes from fill. The lookups accept a null definition, so an entry without a record
 * still becomes a button.
 */
#include "game/menus/fighter_tile.hpp"

#include "engine/ui/theme.hpp"
#include "game/audio/menu_audio.hpp"

namespace game::fighter_tile {

namespace {

std::shared_ptr<engine::Texture> frame_zero(const FrameSet& frames, StringName animation) {
  std::string path = frames.first_frame(animation);
  return path.empty() ? nullptr : engine::load_texture(path);
}

}  // namespace

// `fallback` must not be null when there is no definition, because the returned string is built
// from it.
std::string display_name(const ActorDefinition* definition, const char* fallback) {
  if (!definition) return fallback;
  if (!definition->display_name.empty()) return definition->display_name;
  return definition->id.str();
}

std::shared_ptr<engine::Texture> default_animation_image(const ActorDefinition* definition) {
  if (!definition || !definition->sprite_frames) return nullptr;
  return frame_zero(*definition->sprite_frames, definition->default_animation);
}

std::shared_ptr<engine::Texture> portrait_image(const ActorDefinition* definition) {
  if (!definition || !definition->sprite_frames) return nullptr;
  const FrameSet& frames = *definition->sprite_frames;
  // The choice depends on whether the default animation exists, not on whether it has frames. With
  // order {idle, run}, a missing default gives the first frame of idle; an existing but empty
  // default gives null.
  if (frames.has_animation(definition->default_animation)) return frame_zero(frames, definition->default_animation);
  if (frames.order.empty()) return nullptr;
  return frame_zero(frames, frames.order.front());
}

// The first match wins. Null can also mean that the entry was found but holds no definition, so it
// does not prove the path is absent. The pointer is not owning: the definition must be kept alive
// elsewhere, as the entries do.
const ActorDefinition* find_definition(const std::vector<ActorCatalogEntry>& entries, const std::string& path) {
  for (const ActorCatalogEntry& e : entries)
    if (e.path == path) return e.definition.get();
  return nullptr;
}

// Adds a new column on each call and clears nothing, so old content has to go before a parent is
// filled again. With the default Look, a side of 118 less 6 at both ends leaves 106; the image
// takes 76 and the gap 4, so 26 remain for the name.
void fill(engine::Control* parent, const std::shared_ptr<engine::Texture>& image, const std::string& name,
          const Look& look) {
  auto* column = parent->make_child<engine::VBoxContainer>("Content");
  column->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 6.0f);
  column->set_alignment(engine::BoxAlignment::Center);
  column->set_separation(4.0f);
  column->set_mouse_filter(engine::MouseFilter::Ignore);
  if (image) {
    auto* picture = column->make_child<engine::TextureRect>(image, "Image");
    picture->set_expand(true);
    picture->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    picture->set_custom_minimum_size(engine::Vec2(look.image_side, look.image_side));
    picture->set_h_size_flags(engine::SIZE_SHRINK_CENTER);
    picture->set_mouse_filter(engine::MouseFilter::Ignore);
  }
  auto* label = column->make_child<engine::Label>(name, "Name");
  label->set_font_size(look.name_font);
  label->set_font_color(engine::Color::white());
  label->set_outline(2, engine::Color(0.0f, 0.0f, 0.0f, 0.6f));
  label->set_align(engine::HAlign::Center);
  label->set_ellipsis(true);
  label->set_mouse_filter(engine::MouseFilter::Ignore);
}

engine::Button* make_button(engine::Control* parent, const std::shared_ptr<engine::Texture>& image,
                            const std::string& name, const Look& look) {
  auto* button = parent->make_child<engine::Button>("", "FighterButton");
  button->set_custom_minimum_size(engine::Vec2(look.side, look.side));
  button->set_focus_mode(engine::FocusMode::Click);
  button->style().focus.reset();
  fill(button, image, name, look);
  return button;
}

engine::Control* make_empty_cell(engine::Control* parent, float side, bool plus) {
  auto* cell = parent->make_child<engine::Panel>("EmptyCell");
  cell->set_style(engine::theme::flat_box(engine::Color(1.0f, 1.0f, 1.0f, 0.05f), engine::Color(1.0f, 1.0f, 1.0f, 0.1f),
                                          1.0f, 10.0f, 0.0f));
  cell->set_custom_minimum_size(engine::Vec2(side, side));
  cell->set_mouse_filter(engine::MouseFilter::Ignore);
  if (plus) {
    auto* mark = cell->make_child<engine::Label>("+", "Plus");
    mark->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    mark->set_align(engine::HAlign::Center, engine::VAlign::Center);
    mark->set_font_size(static_cast<int>(side * 0.3f));
    mark->set_font_color(engine::Color(0.62f, 0.66f, 0.72f, 0.7f));
  }
  return cell;
}

engine::GridContainer* build_page_cells(engine::Control* area, const std::vector<ActorCatalogEntry>& entries, int page,
                                        int per_page, int columns, float gap, float side, const CellMaker& make_cell) {
  auto* grid = area->make_child<engine::GridContainer>("PageGrid");
  grid->set_columns(columns);
  grid->set_h_separation(gap);
  grid->set_v_separation(gap);
  grid->set_mouse_filter(engine::MouseFilter::Pass);
  // Pages count from 0, and `page` must not be negative, since a negative index would pass the
  // size test below. With 14 entries and 12 per page, page 1 starts at 12: two entries are built
  // and ten empty squares follow. The grid thus has the same number of cells on a short last page.
  int first = page * per_page;
  for (int i = first; i < first + per_page; ++i) {
    if (i >= static_cast<int>(entries.size())) {
      make_empty_cell(grid, side);
      continue;
    }
    make_cell(grid, entries[static_cast<std::size_t>(i)]);
  }
  return grid;
}

engine::GridContainer* build_page_grid(engine::Control* area, const std::vector<ActorCatalogEntry>& entries, int page,
                                       int per_page, int columns, float gap, const Look& look, ImageOf image,
                                       const char* unknown_name, std::function<void(const std::string&)> on_press,
                                       const engine::Object* owner, std::vector<GridCell>& cells) {
  // Capturing by reference is fine here because the maker is called only while build_page_cells
  // runs, before this function returns.
  return build_page_cells(area, entries, page, per_page, columns, gap, look.side,
                          [&](engine::GridContainer* grid, const ActorCatalogEntry& entry) {
                            const ActorDefinition* def = entry.definition.get();
                            engine::Button* button = make_button(grid, image(def), display_name(def, unknown_name), look);
                            button->set_meta(MenuAudioController::META_SOUND_KIND,
                                             MenuAudioController::SOUND_KIND_CHARACTER_SELECT);
                            // The handler runs long after the build, so it keeps its own copy of
                            // the path instead of referring to the entry.
                            std::string path = entry.path;
                            button->pressed.connect([on_press, path] { on_press(path); }, owner);
                            // Only real entries are recorded, and nothing is cleared here: a
                            // caller that rebuilds a page into the same vector has to empty it
                            // first.
                            cells.push_back({path, button});
                          });
}

// The focus box and the font colours are left as they were.
void set_all_states(engine::ButtonStyle& style, const engine::StyleBox& box) {
  style.normal = style.hover = style.pressed = style.disabled = box;
}

}  // namespace game::fighter_tile
