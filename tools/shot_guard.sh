#!/usr/bin/env bash
# Renders the same screens and battle moments with two builds and compares them pixel by pixel.
#   tools/shot_guard.sh OLD_BUILD_DIR NEW_BUILD_DIR [OUT_DIR]
# OUT_DIR (default: a temporary folder) keeps both sets of pictures and a diff image per pair that
# differs; prints one line per picture with the number of differing pixels and the largest channel step.
set -euo pipefail
old="$1" new="$2" out="${3:-$(mktemp -d /tmp/shot_guard.XXXXXX)}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$out/before" "$out/after"
user=$(mktemp -d /tmp/shot_guard_user.XXXXXX)
trap 'rm -rf "$user"' EXIT
export ARENA_USER_DIR="$user"

shots() {
  local b="$1" d="$2"
  local s="$b/tools/screen_shot" sim="$b/tools/battle_sim"
  for scene in start_screen character_select multiplayer_setup settings_screen wheel_battle_setup; do
    "$s" --scene "scenes/ui/$scene" --out "$d/$scene.png" >/dev/null 2>&1 &
    "$s" --scene "scenes/ui/$scene" --out "$d/${scene}_mobile.png" --mobile >/dev/null 2>&1 &
  done
  "$sim" --duel brolo,agent --seed 1 --screenshot "$d/duel_5.png@5" --screenshot "$d/duel_end.png@end" >/dev/null 2>&1 &
  "$sim" --duel running_man,voxelon_zintu --seed 2 --screenshot "$d/duel2_8.png@8" --max-seconds 10 >/dev/null 2>&1 &
  "$sim" --teams "brolo,agent,tiger,orvan,mintra,gorvak,pelko,kelvo,purrkin,rovik;spinzo,starveil,hoodlum,kravo,grampo,woofrel,noxley,dealer_guy,big_dog,french_gambler" \
    --seed 3 --screenshot "$d/team_4.png@4" --max-seconds 5 >/dev/null 2>&1 &
  local teams=""
  local ids=(agent big_dog brolo dealer_guy dorrin_quorv french_gambler gorvak grampo hoodlum kelvo kravo mintra orvan
             pelko purrkin rovik running_man spinzo starveil tiger total_station voxelon_zintu woofrel)
  for t in 0 1 2 3 4 5 6 7; do
    local row=""
    for k in 0 1 2 3 4 5 6 7 8 9; do row="$row${row:+,}${ids[$(((t * 10 + k) % 23))]}"; done
    teams="$teams${teams:+;}$row"
  done
  "$sim" --teams "$teams" --seed 3 --screenshot "$d/melee_3.png@3" --screenshot "$d/melee_8.png@8" --max-seconds 9 >/dev/null 2>&1 &
  "$sim" --wheel "brolo,agent,tiger;orvan,mintra,gorvak" --seed 5 --screenshot "$d/wheel_3.png@3" \
    --screenshot "$d/wheel_20.png@20" --max-seconds 21 >/dev/null 2>&1 &
  wait
}

shots "$old" "$out/before"
shots "$new" "$out/after"
rc=0
for f in "$out"/before/*.png; do
  n=$(basename "$f")
  if [ ! -f "$out/after/$n" ]; then echo "MISSING $n"; rc=1; continue; fi
  ae=$(compare -metric AE "$f" "$out/after/$n" "$out/diff_$n" 2>&1 >/dev/null || true)
  if [ "$ae" = "0" ]; then
    rm -f "$out/diff_$n"; echo "same     $n"
  else
    peak=$(convert "$f" "$out/after/$n" -compose difference -composite -separate -evaluate-sequence max \
           -format '%[fx:round(maxima*255)]' info: 2>/dev/null || echo '?')
    echo "DIFFERS  $n: $ae pixels, largest channel step $peak"; rc=1
  fi
done
echo "shot_guard: pictures in $out"
exit $rc
