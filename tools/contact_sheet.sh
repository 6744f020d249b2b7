#!/usr/bin/env bash
# One labelled picture of every fighter's animation frames and every projectile
# and effect picture, for looking the cast over: out/contact_sheet.png.
# Frames are shown at their drawn size on an arena-like floor; the small row
# under each fighter shows the idle frame at arena size (half) for a size check.
#
# usage: tools/contact_sheet.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-out/contact_sheet.png}"
mkdir -p "$(dirname "$out")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
BG="#6f8f7a"
LABEL_FONT="DejaVu-Sans"
TITLE_FONT="$(fc-match -f '%{file}' 'Noto Sans CJK SC:bold')"

# fighter id, display name and "animation index path" lines from the data files
python3 - "$tmp" <<'PY'
import glob, json, os, sys
tmp = sys.argv[1]
for path in sorted(glob.glob("data/actors/*.json")):
    with open(path, encoding="utf-8") as fh:
        d = json.load(fh)
    with open(os.path.join(tmp, d["id"] + ".list"), "w", encoding="utf-8") as out:
        out.write(d.get("display_name", d["id"]) + "\n")
        for anim, spec in d.get("sprite_frames", {}).items():
            for i, frame in enumerate(spec["frames"]):
                out.write(f"{anim}_{i} {frame}.png\n")
PY

sheets=()
for list in "$tmp"/*.list; do
  id="$(basename "$list" .list)"
  name="$(head -n1 "$list")"
  args=()
  while read -r label file; do
    args+=(-label "$label" "$file")
  done < <(tail -n +2 "$list")
  montage "${args[@]}" -font "$LABEL_FONT" -pointsize 12 -tile 11x -geometry '+6+6' \
    -background "$BG" "$tmp/$id.frames.png"
  convert -background "$BG" -fill white -font "$TITLE_FONT" -pointsize 28 label:"$id  $name" \
    "$tmp/$id.title.png"
  first="$(sed -n 2p "$list" | cut -d' ' -f2)"
  convert "$first" -resize 50% -background "$BG" -gravity center -extent 120x100 "$tmp/$id.small.png"
  convert "$tmp/$id.title.png" "$tmp/$id.frames.png" "$tmp/$id.small.png" -background "$BG" \
    -gravity west -append "$tmp/$id.png"
  sheets+=("$tmp/$id.png")
done

# projectiles and effect pictures that are not animation frames
extras=()
for f in assets/actors/brolo/basketball.png assets/actors/gorvak/rocket.png assets/actors/agent/bullet.png \
         assets/actors/agent/aim_marker.png assets/actors/gorvak/battle_idle.png \
         assets/actors/big_dog/sprites/chew.png assets/actors/big_dog/sprites/portrait.png \
         assets/actors/big_dog/sprites/dash.png assets/actors/kelvo/laser.png assets/actors/noxley/fate_ledger.png \
         assets/actors/voxelon_zintu/videos/video_1.png assets/actors/voxelon_zintu/videos/video_4.png \
         assets/actors/grampo/phone.png \
         assets/actors/tiger/claw_mark.png assets/actors/tiger/tooth_top.png assets/actors/tiger/tooth_bottom.png \
         assets/actors/pelko/milk_crate.png assets/actors/pelko/milk_bottle.png \
         assets/battle/kill_caption.png \
         assets/actors/mintra/note_{1,2,3,4,5,6}.png assets/actors/mintra/coin.png assets/actors/mintra/ingot.png \
         assets/actors/dealer_guy/cards/{card_back,spade_1,heart_7,diamond_12,club_13}.png \
         assets/actors/french_gambler/cards/{heart_3,spade_11,club_13}.png assets/actors/french_gambler/shoe.png \
         assets/actors/rovik/tomato.png; do
  [ -f "$f" ] && extras+=(-label "${f#assets/}" "$f")
done
# the starveil's thrown weapons are drawn at their hit shapes over the kit's scale (the spear
# is thousands of pixels long): shown at twice their arena size, the spear laid flat
for spec in stone:72 spear:16 cleaver:11; do
  name="${spec%%:*}"
  f="assets/actors/starveil/projectiles/$name.png"
  [ -f "$f" ] || continue
  turn=0
  [ "$name" = spear ] && turn=90
  convert "$f" -resize "${spec##*:}%" -rotate "$turn" "$tmp/starveil_$name.png"
  extras+=(-label "actors/starveil/projectiles/$name.png" "$tmp/starveil_$name.png")
done
# the total station's seniors are drawn at three times a fighter canvas: shown at a third
for f in assets/actors/total_station/civil_senior_{default,charge,attack}.png; do
  [ -f "$f" ] || continue
  small="$tmp/$(basename "$f")"
  convert "$f" -resize 33.334% "$small"
  extras+=(-label "${f#assets/}" "$small")
done
montage "${extras[@]}" -font "$LABEL_FONT" -pointsize 12 -tile 14x -geometry '+8+8' -background "$BG" \
  "$tmp/extras.png"
convert -background "$BG" -fill white -font "$TITLE_FONT" -pointsize 28 label:"projectiles and effects" \
  "$tmp/extras.title.png"

convert "${sheets[@]}" "$tmp/extras.title.png" "$tmp/extras.png" -background "$BG" -gravity north \
  -splice 0x10 -gravity west -append +repage -alpha remove -alpha off -depth 8 "$out"
echo "contact sheet: $out"
