#!/usr/bin/env bash
# Fails when the tree differs from the checkout: tests and tools write only to
# temporary folders, so after a run `git status --porcelain` must be empty.
set -euo pipefail
cd "$(dirname "$0")/.."
left="$(git status --porcelain --untracked-files=all)"
if [ -n "$left" ]; then
  echo "The tree is not clean after the run:" >&2
  echo "$left" >&2
  exit 1
fi
