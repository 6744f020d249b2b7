#!/usr/bin/env python3
"""Every battle the game can set up must end. Runs, through battle_sim, the duel
of every pairing of the fighters in data/actors (mirrors included) on seeds
1..10, the eight-team melees of ten and the free-for-alls of eight, and fails
when one of them runs out of time or when a pairing's median duel is too quick
or too slow to watch.

  balance_test.py --sim PATH/battle_sim [--max-jobs 8] [--jobs N]

It runs as many battles at once as it is given processors: --jobs, else
ARENA_BALANCE_JOBS, else CTest's parallel level (CTEST_PARALLEL_LEVEL, or the
-j of the ctest that started it), else the processors this process may use;
never more than --max-jobs, the PROCESSORS its CTest registration claims.
"""
import argparse
import glob
import json
import os
import sys

sys.dont_write_bytecode = True  # the tree stays clean after a run
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import balance_matrix as bm  # noqa: E402

DATA_ACTORS = os.path.join(HERE, "..", "..", "data", "actors")
SEEDS = range(1, 11)
MELEE_SEEDS = range(1, 4)
FREE_FOR_ALL_SEEDS = range(1, 11)
MAX_SECONDS = 300
MEDIAN_SECONDS = (15.0, 90.0)
# An execution is a finisher: every fighter starts at least this many times above the highest
# hit points at which some kit executes.
EXECUTION_MARGIN = 2.0
# Fighters that may start nearer an execution threshold, with the reason.
SHIELDED = {
    "total_station": "its seniors take every hit while one of them lives, so it is open to an execution only once"
                     " both have fallen, and 250 keeps it above every threshold at the start",
}

# Pairings that cannot end by design, with the reason.
NEVER_ENDING_DUELS = {
    ("big_dog", "big_dog"): "a big dog only fights back once it is hurt, so two of them never start a fight",
    ("big_dog", "voxelon_zintu"): "neither starts a fight: the big dog waits to be hurt, the reposter never attacks",
    ("voxelon_zintu", "voxelon_zintu"): "the video reposter never attacks: only its followers throw, and a follower"
                                        " splits off only when an enemy hurts it, so two of them never start a fight",
}
# Pairings whose duels end, but sooner than the window allows, with the reason.
QUICK_BY_DESIGN = {
    ("gorvak", "woofrel"): "the woofrel deals nothing for its first 6.1 s (start delay and a 5.66 s charge) and has to"
                           " stay slow (see TWO_SURVIVORS), so the gorvak's barrages (8 rockets in 0.5 s, landing"
                           " 0.18-0.28 s later) hit it in full; its first fire rarely kills a gorvak before that",
}
# Pairings whose duels end, but later than the window allows, with the reason: they get a longer clock
# and no upper bound on the median.
SLOW_BY_DESIGN = {}
SLOW_MAX_SECONDS = 900
# Two fighters of one kind left far apart in the team arena, which must still end: two woofrels
# wandering faster than about 120 px/s pass each other during their 5.66 s charge and fire out of
# reach for ever.
TWO_SURVIVORS = ["woofrel"]
TWO_SURVIVOR_SEEDS = range(1, 6)
# Melees of ten of one kind per team that end, but later than the clock allows, with the reason:
# they get SLOW_MAX_SECONDS.
SLOW_MELEES = {
    "total_station": "every station is shielded by its own two seniors, which return within 8 s, so a station falls"
                     " only when both of its seniors fall within 5 s of each other; eighty of them take six to eight"
                     " minutes",
}
# Melees left to fighters of these kinds alone are known to run out of time: shown, not failed,
# until their kits change.
KNOWN_OPEN = {
    "brolo": "brolos far apart in the team arena hurt each other by about 5 HP/s (one ball of 30 at a time,"
             " living 5 s; rare elbows) while each heals 150 per 14.4 s once at 30 %",
    "grampo": "the last grampos left in the team arena hurt each other by about 2-15 HP/s (phones of 28 that often"
              " miss a wandering target) while each heals about 17 HP/s: every health video adds 8 s of"
              " regeneration at 15 % of his hit points per 8 s, and they pile up (about one seed in ten of the"
              " ten-grampo melee)",
}
# Fighters in data/actors that no screen offers, kept out of the matrix.
NOT_OFFERED = {
    "sparring_partner": "never attacks: a target for headless runs and tests; its duel against itself or a big dog"
                        " cannot end, against any other fighter it always loses",
    "hoodlum_scooter": "the scooter the hoodlum leaves behind when he crashes: made by his kit, never attacks",
}


# Fighters that fight in the matrix like any other but that no screen lists.
HIDDEN_BUT_FIGHTING = {
    "noxley": "hidden from every list, yet its data loads and fights through battle_sim",
}


def data_fighters():
    return sorted(os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(DATA_ACTORS, "*.json")))


def read_fighter(fighter):
    with open(os.path.join(DATA_ACTORS, fighter + ".json"), encoding="utf-8") as f:
        return json.load(f)


def execution_thresholds(records):
    """(fighter, ability, threshold) of every execution threshold in the fighters' data."""
    found = []
    for fighter, record in records.items():
        for ability, params in (record.get("ability_parameters") or {}).items():
            for key, value in params.items():
                if "execute" in key and "threshold" in key and isinstance(value, (int, float)):
                    found.append((fighter, ability, float(value)))
    return found


def ctest_parallel_level(cmdline):
    """The -j of a ctest command line (a list of arguments), or None when it has none."""
    if not cmdline or os.path.basename(cmdline[0]) != "ctest":
        return None
    for i, arg in enumerate(cmdline[1:], 1):
        for flag in ("-j", "--parallel"):
            if arg == flag:
                nxt = cmdline[i + 1] if i + 1 < len(cmdline) else ""
                return int(nxt) if nxt.isdigit() else None
            if arg.startswith(flag) and arg[len(flag):].lstrip("=").isdigit():
                return int(arg[len(flag):].lstrip("="))
    return None


def parent_cmdline():
    try:
        with open(f"/proc/{os.getppid()}/cmdline", "rb") as f:
            return [a.decode(errors="replace") for a in f.read().split(b"\0") if a]
    except OSError:
        return []


def job_count(max_jobs, environ, cmdline):
    """How many battles to run at once, and where that figure came from."""
    for name in ("ARENA_BALANCE_JOBS", "CTEST_PARALLEL_LEVEL"):
        value = environ.get(name, "")
        if value.isdigit() and int(value) > 0:
            return min(int(value), max_jobs), name
    level = ctest_parallel_level(cmdline)
    if level:
        return min(level, max_jobs), "ctest -j"
    return min(len(os.sched_getaffinity(0)), max_jobs), "processors"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", required=True)
    parser.add_argument("--max-jobs", type=int, default=8)
    parser.add_argument("--jobs", type=int)
    args = parser.parse_args()
    if args.jobs:
        jobs, source = args.jobs, "--jobs"
    else:
        jobs, source = job_count(max(1, args.max_jobs), os.environ, parent_cmdline())
    print(f"balance: {jobs} battles at once ({source})", flush=True)
    env = bm.sim_env()
    failures = []

    on_disk = data_fighters()
    fighters = [f for f in on_disk if f not in NOT_OFFERED]
    offered = sorted(bm.offered_fighters(args.sim, env))
    listed = [f for f in fighters if f not in HIDDEN_BUT_FIGHTING]
    if offered != listed:
        failures.append(f"the screens offer {offered}, but data/actors less the hidden fighters has {listed}")
    for f in NOT_OFFERED:
        if f not in on_disk:
            failures.append(f"{f} is named as kept out but has no data file")
    for pair in list(NEVER_ENDING_DUELS) + list(QUICK_BY_DESIGN) + list(SLOW_BY_DESIGN):
        if any(f not in fighters for f in pair):
            failures.append(f"exempt pairing {pair} names a fighter that is not offered")

    records = {f: read_fighter(f) for f in fighters}
    thresholds = execution_thresholds(records)
    if thresholds:
        top = max(thresholds, key=lambda t: t[2])
        for f, record in records.items():
            if f not in SHIELDED and float(record.get("max_hp", 0)) < EXECUTION_MARGIN * top[2]:
                failures.append(f"{f} starts at {record.get('max_hp')} hit points, not {EXECUTION_MARGIN:g} times above"
                                f" the {top[2]:g} at which {top[0]}'s {top[1]} executes")

    pairings = [p for p in bm.duel_pairings(fighters) if p not in NEVER_ENDING_DUELS]
    duels = [([[a], [b]], s) for a, b in pairings for s in SEEDS]
    melee_labels, melees, slow_melee_labels, slow_melees = [], [], [], []
    for label, teams in bm.melee_rosters(fighters).items():
        slow_melee = any(teams == [[f] * len(teams[0])] * len(teams) for f in SLOW_MELEES)
        for s in MELEE_SEEDS:
            (slow_melee_labels if slow_melee else melee_labels).append(f"melee {label}, seed {s}")
            (slow_melees if slow_melee else melees).append((teams, s))
    for s in FREE_FOR_ALL_SEEDS:
        teams = bm.free_for_all_roster(fighters, s)
        melee_labels.append(f"free-for-all seed {s}: {','.join(t[0] for t in teams)}")
        melees.append((teams, s))
    for f in TWO_SURVIVORS:
        for s in TWO_SURVIVOR_SEEDS:
            melee_labels.append(f"two {f}s in the team arena, seed {s}")
            melees.append(([[f], [f]], s))

    slow = [d for d in duels if (d[0][0][0], d[0][1][0]) in SLOW_BY_DESIGN]
    duels = [d for d in duels if d not in slow]
    # The long battles go first, so that they do not hold up the end of the run.
    battles = [(*b, SLOW_MAX_SECONDS) for b in slow_melees + slow] + duels + melees
    results = bm.run_all(args.sim, battles, MAX_SECONDS, env, jobs)
    at = [len(slow_melees), len(slow_melees) + len(slow), len(slow_melees) + len(slow) + len(duels)]
    slow_melee_results, slow_results = results[:at[0]], results[at[0]:at[1]]
    duel_results, melee_results = results[at[1]:at[2]] + slow_results, results[at[2]:]

    for r in results:
        if r["error"]:
            failures.append(f"battle_sim failed on {r['teams']} seed {r['seed']}: {r['error']}")
    for a, b in pairings:
        rows = [r for r in duel_results if r["teams"] == [[a], [b]]]
        unresolved = [r["seed"] for r in rows if not r["resolved"]]
        limit = SLOW_MAX_SECONDS if (a, b) in SLOW_BY_DESIGN else MAX_SECONDS
        if unresolved:
            failures.append(f"{a} vs {b} ran out of {limit} s on seeds {unresolved}")
        med = bm.median([r["seconds"] for r in rows])
        low = 0.0 if (a, b) in QUICK_BY_DESIGN else MEDIAN_SECONDS[0]
        high = float("inf") if (a, b) in SLOW_BY_DESIGN else MEDIAN_SECONDS[1]
        if not low <= med <= high:
            failures.append(f"{a} vs {b}: median duel {med:.1f} s, outside {MEDIAN_SECONDS[0]:.0f}-"
                            f"{MEDIAN_SECONDS[1]:.0f} s")
    known_open = []
    for label, r in zip(melee_labels, melee_results):
        if r["resolved"]:
            continue
        if r["survivors"] and all(f in KNOWN_OPEN for f in r["survivors"]):
            known_open.append(f"{label}: {','.join(r['survivors'])} left at {MAX_SECONDS} s")
        else:
            failures.append(f"{label} ran out of {MAX_SECONDS} s with {','.join(r['survivors'])} left")
    for label, r in zip(slow_melee_labels, slow_melee_results):
        if not r["resolved"]:
            failures.append(f"{label} ran out of {SLOW_MAX_SECONDS} s with {len(r['survivors'])} fighters left")

    bm.print_duels(duel_results, fighters, len(SEEDS))
    for pair, reason in NEVER_ENDING_DUELS.items():
        print(f"not run: {pair[0]} vs {pair[1]}: {reason}")
    for pair, reason in QUICK_BY_DESIGN.items():
        print(f"no lower bound on the median of {pair[0]} vs {pair[1]}: {reason}")
    for pair, reason in SLOW_BY_DESIGN.items():
        print(f"{SLOW_MAX_SECONDS} s and no upper bound on the median of {pair[0]} vs {pair[1]}: {reason}")
    for f, reason in NOT_OFFERED.items():
        print(f"not in the matrix: {f}: {reason}")
    for f, reason in SLOW_MELEES.items():
        print(f"{SLOW_MAX_SECONDS} s for the melee of {f}s only: {reason}")
    for f, reason in SHIELDED.items():
        print(f"no execution margin for {f}: {reason}")
    print()
    bm.print_melees(melee_results + slow_melee_results, melee_labels + slow_melee_labels)
    for line in known_open:
        print("known open:", line)
    for f, reason in KNOWN_OPEN.items():
        print(f"known open ({f}): {reason}")
    print()
    for f in failures:
        print("FAIL:", f)
    print("balance: ok" if not failures else f"balance: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
