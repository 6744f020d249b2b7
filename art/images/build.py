"""Renders every picture of the game from the drawing scripts beside this file.

usage: build.py ROOT [--svg-dir DIR] [--only NAME ...]

For each fighter module it writes assets/actors/<id>/<animation>_<i>.png, its
extra pictures, and fills the fighter data file's sprite_frames. A drawing on a
fighter canvas that reaches past its edges is fitted inside first (fit.py). The shared
battle and menu pictures come from ui.py. Every SVG goes through rsvg-convert,
which writes no time stamp, so the same scripts give the same bytes.
"""

import argparse
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cast  # noqa: E402
import fit  # noqa: E402
import ui  # noqa: E402


def render(svg_text, svg_path, png_path):
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(svg_text)
    subprocess.run(["rsvg-convert", "-f", "png", "-o", png_path, svg_path], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--svg-dir", default=None)
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    svg_dir = args.svg_dir or os.path.join(root, "out", "art_svg")

    frames_by_actor = {}
    for mod in cast.fighters():
        if args.only and mod.ID not in args.only:
            continue
        actor_dir = os.path.join("assets", "actors", mod.ID)
        # a fighter's folder holds only what its script draws: stale frames go
        for dirpath, _, files in os.walk(os.path.join(root, actor_dir)):
            for name in files:
                if name.endswith(".png"):
                    os.remove(os.path.join(dirpath, name))
        sprite_frames = {}
        for anim, spec in mod.animations().items():
            paths = []
            for i, svg_text in enumerate(spec["frames"]):
                rel = f"{actor_dir}/{anim}_{i}"
                render(fit.fit(svg_text), os.path.join(svg_dir, rel + ".svg"), os.path.join(root, rel + ".png"))
                paths.append(rel)
            sprite_frames[anim] = {"frames": paths, "speed": spec["speed"], "loop": spec["loop"]}
        for rel, svg_text in mod.images().items():
            render(fit.fit(svg_text), os.path.join(svg_dir, rel + ".svg"), os.path.join(root, rel + ".png"))
        frames_by_actor[mod.ID] = sprite_frames

    if not args.only or "ui" in args.only:
        for rel, (svg_text, ext) in ui.images().items():
            png = os.path.join(root, rel + ".png")
            render(svg_text, os.path.join(svg_dir, rel + ".svg"), png)
            if ext == ".jpg":
                # a JPEG path: convert the rendering, without any metadata
                subprocess.run(["convert", png, "-strip", "-background", "white", "-flatten",
                                "-quality", "90", os.path.join(root, rel + ".jpg")], check=True)
                os.remove(png)

    with open(os.path.join(svg_dir, "sprite_frames.json"), "w", encoding="utf-8") as fh:
        json.dump(frames_by_actor, fh, indent=2, sort_keys=True)


if __name__ == "__main__":
    main()
