"""Renders every sound of the game with sox (effects) and lame (MP3).

usage: build.py ROOT [--only PATH_PREFIX ...]

Effects come from recipes.py; a path in MP3_PATHS becomes .mp3, the rest .ogg.
Each sound is mixed in 32-bit float, cut to its length, then given one gain:
up to a -1 dBFS peak, or less where its loudness would pass the RMS cap. sox runs with -R (fixed seeds), so the output is the same each time.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from recipes import RECIPES  # noqa: E402

RATE = "44100"
PEAK_DB = -1.0
RMS_CAP_DB = -12.0
MP3_PATHS = {"assets/ui/sfx/button_click", "assets/ui/sfx/character_select", "assets/ui/sfx/menu_bgm",
             "assets/ui/sfx/wheel_countdown", "assets/ui/sfx/result_victory"}
MUSIC = "assets/ui/sfx/menu_bgm"
MUSIC_BARS_SECONDS = 32.0
# The wheel battle setup's roll and its confirmation.
MP3_PATHS |= {"assets/ui/sfx/wheel_roll", "assets/ui/sfx/wheel_confirm"}


def sox(*args):
    run = subprocess.run(["sox", "-R", *args], stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"sox failed: {' '.join(args)}\n{run.stderr}")


def levels(path):
    out = subprocess.run(["sox", path, "-n", "stats"], check=True, stderr=subprocess.PIPE, text=True).stderr
    pk = float(re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", out).group(1))
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", out).group(1))
    return pk, rms


def fit_gain(path, peak=PEAK_DB, rms_cap=RMS_CAP_DB):
    pk, rms = levels(path)
    return min(peak - pk, rms_cap - rms)


def encode(src, rel, root, gain, tmp):
    os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
    if rel in MP3_PATHS:
        pcm = os.path.join(tmp, "final.wav")
        sox(src, "-b", "16", pcm, "gain", f"{gain:.2f}")
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", "128", pcm, os.path.join(root, rel + ".mp3")],
                       check=True)
    else:
        sox(src, "-C", "4", os.path.join(root, rel + ".ogg"), "gain", f"{gain:.2f}")


def build_effect(rel, recipe, root):
    with tempfile.TemporaryDirectory() as tmp:
        layers = []
        for i, spec in enumerate(recipe["layers"]):
            out = os.path.join(tmp, f"layer{i}.wav")
            sox("-n", "-r", RATE, "-c", "1", "-e", "floating-point", "-b", "32", out, *shlex.split(spec))
            layers.append(out)
        mixed = os.path.join(tmp, "mix.wav")
        post = shlex.split(recipe.get("post", ""))
        if "length" in recipe:
            n = recipe["length"]
            post += ["pad", "0", f"{n}", "trim", "0", f"{n}"]
        if len(layers) > 1:
            sox("-m", *layers, "-e", "floating-point", "-b", "32", mixed, *post)
        else:
            sox(layers[0], "-e", "floating-point", "-b", "32", mixed, *post)
        encode(mixed, rel, root, fit_gain(mixed, recipe.get("peak", PEAK_DB), recipe.get("rms_cap", RMS_CAP_DB)), tmp)


def build_music(root):
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        loop = os.path.join(tmp, "loop.wav")
        subprocess.run([sys.executable, os.path.join(here, "music.py"), loop], check=True)
        # reverb over two copies, keep the second: its start already carries
        # the tail of the end, so the loop point stays seamless
        wet = os.path.join(tmp, "wet.wav")
        sox(loop, loop, "-e", "floating-point", "-b", "32", wet, "reverb", "35", "50", "80", "100", "10",
            "trim", f"{MUSIC_BARS_SECONDS}", f"{MUSIC_BARS_SECONDS}")
        encode(wet, MUSIC, root, fit_gain(wet, rms_cap=-15), tmp)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("root")
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    root = os.path.abspath(args.root)

    def wanted(rel):
        return not args.only or any(rel.startswith(p) for p in args.only)

    if not args.only:
        # a fighter's sound folder holds only what the recipes make
        actors = os.path.join(root, "assets", "actors")
        for dirpath, _, files in os.walk(actors):
            for name in files:
                rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                if name.endswith(".ogg") and rel[:-4] not in RECIPES:
                    os.remove(os.path.join(dirpath, name))
    for rel, recipe in RECIPES.items():
        if wanted(rel):
            build_effect(rel, recipe, root)
    if wanted(MUSIC):
        build_music(root)


if __name__ == "__main__":
    main()
