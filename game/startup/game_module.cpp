// Anchor translation unit so the game library always has one source.
namespace game {
int game_module_anchor() { return 0; }
}  // namespace game
