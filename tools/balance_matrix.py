#!/usr/bin/env python3
"""Runs battles through battle_sim, many at once, and prints how they end, so
that the fighters' body numbers can be tuned and the figures reproduced.

  tools/balance_matrix.py [--sim build/tools/battle_sim] [--seeds 10]
                          [--max-seconds 300] [--jobs 8] [--fighters a,b,...]
                          [--melees] [--data-root DIR] [--json FILE]

The duel matrix covers every pairing of the fighters the screens offer (the
catalog's list, from `battle_sim --list-fighters`), mirrors included, on seeds
1..N: each cell gives the row fighter's wins over the column fighter out of N
(in a mirror, the first player's) and the median length of those duels in
game seconds. --melees adds the eight-team melees of ten (one per fighter that
attacks, and mixed teams) and the free-for-alls of eight fighters.

Each battle gets an empty settings folder, so a player's saved fighter
parameters never colour the figures. --data-root points the simulator at
another copy of the game data (to try numbers without editing data/).
Exit status: 0 when every battle resolved, 1 otherwise.

The balance test (tests/balance/balance_test.py) imports this file.
"""
import argparse
import concurrent.futures
import itertools
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SIM = os.path.join(HERE, "..", "build", "tools", "battle_sim")

# Fighters that never start a fight: a big dog only fights back once hurt.
# Two of them left facing each other never end a battle.
# Fighters that never start a fight: a big dog fights back only once hurt, the video
# reposter's mother never attacks (its followers, made when an enemy hurts it, do).
PASSIVE_FIGHTERS = {"big_dog", "voxelon_zintu"}

MELEE_TEAMS = 8
MELEE_TEAM_SIZE = 10
FREE_FOR_ALL_SIZE = 8


def sim_env(data_root=None):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    if data_root:
        env["ARENA_DATA_ROOT"] = os.path.abspath(data_root)
    return env


def offered_fighters(sim, env):
    """The fighter ids the screens offer, in the catalog's order."""
    proc = subprocess.run([sim, "--list-fighters"], capture_output=True, text=True, env=env, check=True)
    return [line.strip() for line in proc.stdout.splitlines() if line.strip()]


def run_battle(sim, teams, seed, max_seconds, env):
    """One battle of teams (lists of fighter ids); a pair of one-fighter teams is a duel."""
    if len(teams) == 2 and len(teams[0]) == 1 and len(teams[1]) == 1:
        fighters = ["--duel", f"{teams[0][0]},{teams[1][0]}"]
    else:
        fighters = ["--teams", ";".join(",".join(team) for team in teams)]
    with tempfile.TemporaryDirectory(prefix="balance_user_") as user_dir:
        proc = subprocess.run(
            [sim, *fighters, "--seed", str(seed), "--max-seconds", str(max_seconds), "--data-dir", user_dir],
            capture_output=True, text=True, env=env)
    lines = [line for line in proc.stdout.splitlines() if line.strip()]
    summary = {}
    if lines:
        try:
            summary = json.loads(lines[-1])
        except json.JSONDecodeError:
            summary = {}
    winner = summary.get("winner") or {}
    resolved = proc.returncode == 0
    survivors = [f.get("id") for f in summary.get("fighters", []) if f.get("alive")]
    return {
        "teams": teams, "seed": seed, "exit": proc.returncode, "resolved": resolved,
        "winner": winner.get("id") if isinstance(winner, dict) else None,
        "winner_player": winner.get("player") if isinstance(winner, dict) else None,
        "winner_team": winner.get("team") if isinstance(winner, dict) else None,
        "seconds": float(summary.get("resolved_seconds", summary.get("game_seconds", max_seconds)))
        if resolved else float(max_seconds),
        "survivors": survivors,
        "error": proc.stderr.strip() if proc.returncode not in (0, 3) else "",
    }


def run_all(sim, battles, max_seconds, env, jobs):
    """battles: a list of (teams, seed), or (teams, seed, clock) for a battle with its own
    clock in place of max_seconds; the outcomes in the same order."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        return list(pool.map(lambda b: run_battle(sim, b[0], b[1], b[2] if len(b) > 2 else max_seconds, env),
                             battles))


def duel_pairings(fighters):
    """Every pairing once, mirrors included, in the order of the list."""
    return list(itertools.combinations_with_replacement(fighters, 2))


def melee_rosters(fighters):
    """Eight-team melees of ten: one per fighter that attacks (ten of it a team),
    and one mixed melee whose teams hold the fighters in turn, each team
    starting one fighter further along."""
    attackers = [f for f in fighters if f not in PASSIVE_FIGHTERS]
    rosters = {f"{f} x{MELEE_TEAM_SIZE}": [[f] * MELEE_TEAM_SIZE for _ in range(MELEE_TEAMS)] for f in attackers}
    if fighters:
        rosters["mixed"] = [[fighters[(t + i) % len(fighters)] for i in range(MELEE_TEAM_SIZE)]
                            for t in range(MELEE_TEAMS)]
    return rosters


def free_for_all_roster(fighters, seed):
    """Eight teams of one, drawn from the fighters by the seed; at most one
    passive fighter, since two of them never start a fight between them."""
    if all(f in PASSIVE_FIGHTERS for f in fighters):
        return []
    rng = random.Random(seed)
    roster = []
    while len(roster) < FREE_FOR_ALL_SIZE:
        pick = rng.choice(fighters)
        if pick in PASSIVE_FIGHTERS and any(p in PASSIVE_FIGHTERS for p in roster):
            continue
        roster.append(pick)
    return [[f] for f in roster]


def median(values):
    return statistics.median(values) if values else 0.0


def duel_cell(results, row, col):
    """Wins of `row` over `col` and the duels' median length, from the results of their pairing."""
    if row == col:
        rows = [r for r in results if r["teams"] == [[row], [col]]]
        wins = sum(1 for r in rows if r["resolved"] and r["winner_player"] == 0)
    else:
        rows = [r for r in results if r["teams"] in ([[row], [col]], [[col], [row]])]
        wins = sum(1 for r in rows if r["resolved"] and r["winner"] == row)
    return wins, len(rows), median([r["seconds"] for r in rows]), sum(1 for r in rows if not r["resolved"])


def print_duels(results, fighters, seeds):
    width = max([len(f) for f in fighters] + [6])
    cell = 13
    print(f"duels, seeds 1-{seeds}: wins of the row fighter over the column fighter (in a mirror the first"
          f" player's) / median length in game seconds; '!' marks duels that ran out of time")
    print(" " * (width + 1) + "".join(f"{f:>{cell}}" for f in fighters))
    for row in fighters:
        cells = []
        for col in fighters:
            wins, n, med, unresolved = duel_cell(results, row, col)
            mark = "!" if unresolved else " "
            cells.append(f"{f'{wins}/{n} {med:5.1f}s{mark}' if n else 'not run ':>{cell}}")
        print(f"{row:<{width}} " + "".join(cells))


def print_melees(results, labels):
    print("melees and free-for-alls: length in game seconds (or 'unresolved') and the winning team")
    for label, r in zip(labels, results):
        if r["resolved"]:
            outcome = f"{r['seconds']:6.1f}s  team {r['winner_team']} ({r['winner'] or 'none left'})"
        else:
            outcome = f"unresolved at {r['seconds']:.0f}s, left: {','.join(r['survivors'])}"
        print(f"  {label:<40} {outcome}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default=DEFAULT_SIM)
    parser.add_argument("--seeds", type=int, default=10, help="seeds 1..N per pairing")
    parser.add_argument("--max-seconds", type=float, default=300.0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 8)
    parser.add_argument("--fighters", help="fighter ids to pair (default: the ones the screens offer)")
    parser.add_argument("--melees", action="store_true", help="also run the melees and free-for-alls")
    parser.add_argument("--melee-seeds", type=int, default=3, help="seeds 1..N per melee")
    parser.add_argument("--ffa-seeds", type=int, default=10, help="free-for-alls on seeds 1..N")
    parser.add_argument("--data-root", help="game data root to run against instead of the built-in one")
    parser.add_argument("--json", help="also write every battle's outcome to this file")
    args = parser.parse_args()

    env = sim_env(args.data_root)
    fighters = [f for f in args.fighters.split(",") if f] if args.fighters else offered_fighters(args.sim, env)
    seeds = range(1, args.seeds + 1)
    duels = [([[a], [b]], s) for a, b in duel_pairings(fighters) for s in seeds]
    group_labels, groups = [], []
    if args.melees:
        for label, teams in melee_rosters(fighters).items():
            for s in range(1, args.melee_seeds + 1):
                group_labels.append(f"melee {label}, seed {s}")
                groups.append((teams, s))
        for s in range(1, args.ffa_seeds + 1):
            teams = free_for_all_roster(fighters, s)
            group_labels.append(f"free-for-all seed {s}: {','.join(t[0] for t in teams)}")
            groups.append((teams, s))
    results = run_all(args.sim, duels + groups, args.max_seconds, env, args.jobs)
    duel_results, group_results = results[:len(duels)], results[len(duels):]

    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(results, f, indent=1)

    print_duels(duel_results, fighters, args.seeds)
    if groups:
        print()
        print_melees(group_results, group_labels)
    errors = [r for r in results if r["error"]]
    for r in errors:
        print(f"error in {r['teams']} seed {r['seed']}: {r['error']}", file=sys.stderr)
    all_resolved = all(r["resolved"] for r in results)
    print()
    print("all battles resolved" if all_resolved else "SOME BATTLES DID NOT RESOLVE")
    return 0 if all_resolved else 1


if __name__ == "__main__":
    sys.exit(main())
