#!/usr/bin/env python3
"""Runs every pairing of fighters through battle_sim over a range of seeds and
prints who wins how often and how long the fights last, so that the fighters'
body numbers can be tuned and the figures reproduced.

  tools/balance_matrix.py [--sim build/tools/battle_sim] [--seeds 20]
                          [--max-seconds 300] [--jobs 8] [--fighters a,b,...]
                          [--data-root DIR] [--json FILE]

Each battle gets an empty settings folder, so a player's saved fighter
parameters never colour the figures. --data-root points the simulator at
another copy of the game data (to try numbers without editing data/).
Exit status: 0 when every battle resolved, 1 otherwise.
"""
import argparse
import concurrent.futures
import itertools
import json
import os
import statistics
import subprocess
import sys
import tempfile

DEFAULT_FIGHTERS = ["brolo", "agent", "woofrel", "gorvak", "big_dog"]


def run_one(sim, a, b, seed, max_seconds, env):
    with tempfile.TemporaryDirectory(prefix="balance_user_") as user_dir:
        proc = subprocess.run(
            [sim, "--duel", f"{a},{b}", "--seed", str(seed),
             "--max-seconds", str(max_seconds), "--data-dir", user_dir],
            capture_output=True, text=True, env=env)
    lines = [line for line in proc.stdout.splitlines() if line.strip()]
    summary = {}
    if lines:
        try:
            summary = json.loads(lines[-1])
        except json.JSONDecodeError:
            summary = {}
    winner = summary.get("winner") or {}
    return {
        "a": a, "b": b, "seed": seed, "exit": proc.returncode,
        "winner": winner.get("id") if isinstance(winner, dict) else None,
        "seconds": float(summary.get("game_seconds", 0.0)),
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default=os.path.join(here, "..", "build", "tools", "battle_sim"))
    parser.add_argument("--seeds", type=int, default=20, help="seeds 1..N per pairing")
    parser.add_argument("--max-seconds", type=float, default=300.0)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--fighters", default=",".join(DEFAULT_FIGHTERS))
    parser.add_argument("--data-root", help="game data root to run against instead of the built-in one")
    parser.add_argument("--json", help="also write every battle's outcome to this file")
    args = parser.parse_args()

    fighters = [f for f in args.fighters.split(",") if f]
    pairs = list(itertools.combinations(fighters, 2))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    if args.data_root:
        env["ARENA_DATA_ROOT"] = os.path.abspath(args.data_root)

    jobs = [(a, b, s) for a, b in pairs for s in range(1, args.seeds + 1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda j: run_one(args.sim, j[0], j[1], j[2], args.max_seconds, env), jobs))

    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(results, f, indent=1)

    all_resolved = True
    width = max(len(f) for f in fighters)
    print(f"{'pairing':<{2 * width + 4}} {'wins A':>6} {'wins B':>6} {'other':>5} {'A %':>5}"
          f" {'mean s':>7} {'min s':>6} {'max s':>6}  failed seeds")
    for a, b in pairs:
        rows = [r for r in results if r["a"] == a and r["b"] == b]
        wins_a = sum(1 for r in rows if r["winner"] == a)
        wins_b = sum(1 for r in rows if r["winner"] == b)
        other = len(rows) - wins_a - wins_b
        failed = [r["seed"] for r in rows if r["exit"] != 0]
        all_resolved = all_resolved and not failed
        secs = [r["seconds"] for r in rows if r["exit"] == 0] or [0.0]
        share = 100.0 * wins_a / len(rows) if rows else 0.0
        print(f"{a + ' vs ' + b:<{2 * width + 4}} {wins_a:>6} {wins_b:>6} {other:>5} {share:>5.0f}"
              f" {statistics.mean(secs):>7.1f} {min(secs):>6.1f} {max(secs):>6.1f}  "
              f"{','.join(map(str, failed)) or '-'}")

    print()
    print("wins of the row fighter against the column fighter, out of", args.seeds)
    print(" " * (width + 1) + " ".join(f"{f:>{width}}" for f in fighters))
    for row in fighters:
        cells = []
        for col in fighters:
            if row == col:
                cells.append(f"{'-':>{width}}")
                continue
            a, b = (row, col) if (row, col) in pairs else (col, row)
            wins = sum(1 for r in results if r["a"] == a and r["b"] == b and r["winner"] == row)
            cells.append(f"{wins:>{width}}")
        print(f"{row:<{width}} " + " ".join(cells))
    print()
    print("all battles resolved" if all_resolved else "SOME BATTLES DID NOT RESOLVE")
    return 0 if all_resolved else 1


if __name__ == "__main__":
    sys.exit(main())
