"""Fills the fighters' data files with the frame sets and sound libraries the art makes.

usage: data_files.py ROOT

Only the look-and-sound keys are written (id, display_name, default_animation,
sprite_frames, audio_library, visual_scale); every other key a data file already
holds is kept as it is, in its place. A display name or visual scale someone set
by hand is kept too.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "images"))
sys.path.insert(0, os.path.join(HERE, "sounds"))

import cast  # noqa: E402
from recipes import RECIPES  # noqa: E402


def sprite_frames(mod):
    out = {}
    for anim, spec in mod.animations().items():
        out[anim] = {"frames": [f"assets/actors/{mod.ID}/{anim}_{i}" for i in range(len(spec["frames"]))],
                     "speed": spec["speed"], "loop": spec["loop"]}
    return out


def audio_library(actor_id):
    prefix = f"assets/actors/{actor_id}/sfx/"
    return {rel[len(prefix):]: rel for rel in sorted(RECIPES) if rel.startswith(prefix)}


def main():
    root = os.path.abspath(sys.argv[1])
    for mod in cast.fighters():
        path = os.path.join(root, "data", "actors", mod.ID + ".json")
        data = {}
        if os.path.exists(path):
            with open(path, encoding="utf-8") as fh:
                data = json.load(fh)
        data["id"] = mod.ID
        if not data.get("display_name"):
            data["display_name"] = cast.DISPLAY_NAMES[mod.ID]
        data["default_animation"] = getattr(mod, "DEFAULT_ANIMATION", "idle")
        data["sprite_frames"] = sprite_frames(mod)
        data["audio_library"] = audio_library(mod.ID)
        data.setdefault("visual_scale", 0.5)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            json.dump(data, fh, indent=2, ensure_ascii=False)
            fh.write("\n")


if __name__ == "__main__":
    main()
