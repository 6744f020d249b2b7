#!/usr/bin/env bash
# Regenerates every picture and sound of the game from the sources in art/,
# and fills the fighters' data files with their frame sets and sound libraries.
# The outputs are committed: the game itself needs none of these tools.
# Same sources, same tools: byte-identical outputs.
#
# usage: scripts/make_assets.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Art tools only; the game's own dependencies live in scripts/setup.sh.
PACKAGES=(python3 librsvg2-bin sox libsox-fmt-all lame imagemagick fonts-noto-cjk)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "make_assets: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's own interpreter, so every machine runs the same one.
PY=/usr/bin/python3
export SOURCE_DATE_EPOCH=0

echo "make_assets: pictures"
"$PY" art/images/build.py . --svg-dir out/art_svg
echo "make_assets: sounds"
"$PY" art/sounds/build.py .
echo "make_assets: fighter data files"
"$PY" art/data_files.py .
echo "make_assets: done"
