#!/usr/bin/env python3
"""Fails when an #include breaks the folder rules of the code.

- engine/ (and tests/engine/) never include game/.
- Inside game/ the folders are stacked; a file may include its own folder and
  the folders below it, never one above or beside it. Each kit under
  game/kits/ is a folder of its own: kits never include each other.

A new folder of game/ needs a place in LAYERS before anything may include it.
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
RANK = {name: rank for rank, names in enumerate(LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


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


def check(root: pathlib.Path):
    problems = []
    sources = [p for top in ("engine", "game", "tests/engine") for p in (root / top).rglob("*")
               if p.suffix in (".hpp", ".cpp", ".h")]
    for src in sorted(sources):
        rel = src.relative_to(root).as_posix()
        for number, line in enumerate(src.read_text(encoding="utf-8").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            where = f"{rel}:{number}: includes {target}"
            if (rel.startswith("engine/") or rel.startswith("tests/engine/")) and target.startswith("game/"):
                problems.append(f"{where}: the engine never includes the game")
                continue
            src_unit, dst_unit = game_unit(rel), game_unit(target)
            if src_unit is None or dst_unit is None or src_unit == dst_unit:
                continue
            src_rank, dst_rank = rank_of(src_unit), rank_of(dst_unit)
            if src_rank is None:
                problems.append(f"{where}: game/{src_unit.split('/')[0]}/ has no place in the folder order")
            elif dst_rank is None:
                problems.append(f"{where}: game/{dst_unit.split('/')[0]}/ has no place in the folder order")
            elif src_unit.startswith("kits/") and dst_unit.startswith("kits/"):
                problems.append(f"{where}: kits never include each other")
            elif dst_rank >= src_rank:
                problems.append(f"{where}: game/{src_unit}/ may include only folders below it")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the folder rules (see scripts/check_includes.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
