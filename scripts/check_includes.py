#!/usr/bin/env python3
"""Fails when an #include or a file's place breaks the folder rules of the code.

- Project files are included by quotes with their path from the project root
  ("engine/core/node.hpp", "game/battle/battle_controller.hpp"): never by a
  relative path ("../battle/x.hpp", "x.hpp") in engine/, game/, app/, tools/,
  bench/ or fuzz/, never by "..", and never by angle brackets (<game/...>,
  <engine/...>, <bench/...>). Tests name their fixtures from tests/
  ("support/battle_fixture.hpp").
- engine/ and game/ never include tests/ (its "support/..." fixtures).
- engine/ (and tests/engine/) never include game/.
- Inside engine/ the folders are stacked as ENGINE_LAYERS says; inside game/
  as LAYERS says: a file may include its own folder and the folders on rows
  below it, never one on its own row or above it. Each kit under game/kits/ is
  a folder of its own: kits never include each other.
- Every source file of engine/ and game/ sits in one of those folders (a kit's
  in game/kits/<kit>/), never directly under engine/, game/ or game/kits/.

A new folder needs a place in its table before anything may include it.
Prints every offending line and exits 1; prints nothing and exits 0 when clean.
"""
import pathlib
import re
import sys

# Lowest first. Folders on one line are peers: neither includes the other.
LAYERS = [
    ["core"],                # platform glue of the game: speed, scene cache, sounds, service slots
    ["fighter"],             # the fighter model and what every kit uses
    ["kits"],                # one folder per kit (kits/<kit>)
    ["settings"],            # the settings stores
    ["audio"],               # menu music and interface sounds
    ["battle"],              # the battle services
    ["hud"],                 # HP bar, kill effect, result panel
    ["stages", "menus"],     # the battle stages; the menu screens
    ["startup"],             # wiring of the global services at start-up
    ["sim"],                 # the headless battle runner of the tools and tests
]
# The engine's folders, lowest first, on the same terms. Text lays out and rasterises into
# the render folder's textures in its TextStyle; render/canvas.hpp declares the few text
# calls a canvas needs (measure_text, text_image, ...) and text/ defines them.
ENGINE_LAYERS = [
    ["core"],                                 # objects, the node tree, time, tasks, settings files
    ["physics", "render"],                    # Box2D bodies; canvas, textures, sprites, draw traversal
    ["text", "audio", "ui", "platform"],      # fonts and layout; sound (hears from the camera);
                                              # interface controls; the window and its events
]
RANK = {name: rank for rank, names in enumerate(LAYERS) for name in names}
ENGINE_RANK = {name: rank for rank, names in enumerate(ENGINE_LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
PROJECT_TOPS = ("engine/", "game/", "support/", "tests/", "app/", "tools/", "bench/", "fuzz/")
# Folders whose files are read here: the code, the programs around it and the tests.
SCANNED = ("engine", "game", "app", "tools", "bench", "fuzz", "tests")
# The folders whose files name every project file from the root (tests/ from tests/ as well).
FROM_ROOT = ("engine/", "game/", "app/", "tools/", "bench/", "fuzz/")
SOURCE_SUFFIXES = (".hpp", ".cpp", ".h", ".cc", ".hh", ".ipp", ".inl")


def game_unit(path: str):
    """The folder a path under game/ belongs to: 'battle', 'kits/brolo', ... or None."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "game":
        return None
    if parts[1] == "kits" and len(parts) >= 4:
        return "kits/" + parts[2]
    return parts[1]


def rank_of(unit: str):
    return RANK.get(unit.split("/")[0])


def engine_unit(path: str):
    """The folder a path under engine/ belongs to: 'core', 'render', ... or None."""
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "engine":
        return None
    return parts[1]


def layer_problem(rel: str, target: str):
    """What is wrong with `rel` including the project file `target` (both from the root), or None."""
    if (rel.startswith("engine/") or rel.startswith("tests/engine/")) and target.startswith("game/"):
        return "the engine never includes the game"
    if (rel.startswith("engine/") or rel.startswith("game/")) and target.startswith(("tests/", "support/")):
        return "engine and game code never include tests/"
    src_e, dst_e = engine_unit(rel), engine_unit(target)
    if src_e is not None and dst_e is not None and src_e != dst_e:
        src_rank, dst_rank = ENGINE_RANK.get(src_e), ENGINE_RANK.get(dst_e)
        if src_rank is None:
            return f"engine/{src_e}/ has no place in the engine's folder order"
        if dst_rank is None:
            return f"engine/{dst_e}/ has no place in the engine's folder order"
        if dst_rank >= src_rank:
            return f"engine/{src_e}/ may include only engine folders below it"
        return None
    src_unit, dst_unit = game_unit(rel), game_unit(target)
    if src_unit is None or dst_unit is None or src_unit == dst_unit:
        return None
    src_rank, dst_rank = rank_of(src_unit), rank_of(dst_unit)
    if src_rank is None:
        return f"game/{src_unit.split('/')[0]}/ has no place in the folder order"
    if dst_rank is None:
        return f"game/{dst_unit.split('/')[0]}/ has no place in the folder order"
    if src_unit.startswith("kits/") and dst_unit.startswith("kits/"):
        return "kits never include each other"
    if dst_rank >= src_rank:
        return f"game/{src_unit}/ may include only folders below it"
    return None


def placement_problem(rel: str):
    """What is wrong with where a source file of engine/ or game/ sits, or None."""
    parts = rel.split("/")
    if parts[0] not in ("engine", "game"):
        return None
    if len(parts) == 2:
        return f"{rel}: sits directly under {parts[0]}/, in none of its folders"
    if parts[0] == "game" and parts[1] == "kits" and len(parts) == 3:
        return f"{rel}: sits directly under game/kits/, in no kit's folder"
    return None


def check(root: pathlib.Path):
    problems = []
    sources = [p for top in SCANNED for p in (root / top).rglob("*")
               if p.is_file() and p.suffix in SOURCE_SUFFIXES]
    for src in sorted(sources):
        rel = src.relative_to(root).as_posix()
        placed = placement_problem(rel)
        if placed:
            problems.append(placed)
        from_root = rel.startswith(FROM_ROOT)
        for number, line in enumerate(src.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, target = m.group(1), m.group(2)
            closing = '"' if quote == '"' else ">"
            where = f"{rel}:{number}: includes {quote}{target}{closing}"
            if quote == "<":
                if target.startswith(PROJECT_TOPS):
                    problems.append(f"{where}: project files are included by quotes, not angle brackets")
                else:
                    continue  # the standard library and the libraries we build on
            elif ".." in target.split("/") or target.startswith("./"):
                problems.append(f"{where}: name project files by their path from the root, never a relative one")
                # What it reaches still has to keep the folder rules.
                reached = (src.parent / target).resolve()
                if reached.is_relative_to(root.resolve()):
                    target = reached.relative_to(root.resolve()).as_posix()
            elif from_root and not target.startswith(PROJECT_TOPS):
                problems.append(f"{where}: name project files by their path from the root (engine/..., game/...)")
                target = (src.parent / target).relative_to(root).as_posix()
            why = layer_problem(rel, target)
            if why:
                problems.append(f"{where}: {why}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} break(s) of the folder rules (see scripts/check_includes.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
