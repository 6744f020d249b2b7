#!/usr/bin/env python3
"""Compares the event streams of two battle_sim builds over the same battles: a duel
of every fighter, three 8 x 10 melees of every fighter in turn and a wheel battle.
Wall-clock fields are left out; anything else that differs is printed.

  event_guard.py --before OLD/battle_sim --after NEW/battle_sim [--jobs 8] [--quick] [--kinds]

Exit 0 when every stream matches, 1 otherwise. Writes only to a temporary folder.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

WALL_CLOCK = {"wall_seconds"}
NOT_OFFERED = {"sparring_partner", "hoodlum_scooter"}


def fighters(sim, env):
    out = subprocess.run([sim, "--list-fighters"], capture_output=True, text=True, env=env, check=True).stdout
    return [f for f in out.split() if f not in NOT_OFFERED]


def battles(ids, quick, kinds):
    runs = []
    # Each fighter once on each side: a duel with its neighbour in the list.
    for i, a in enumerate(ids):
        b = ids[(i + 1) % len(ids)]
        runs.append(("duel_%s_%s" % (a, b), ["--duel", "%s,%s" % (a, b), "--seed", "1", "--max-seconds", "120"]))
    seeds = [3] if quick else [3, 17, 101]
    for s in seeds:
        rot = ids[s % len(ids):] + ids[:s % len(ids)]
        teams = []
        for t in range(8):
            teams.append(",".join(rot[(t * 10 + k) % len(rot)] for k in range(10)))
        runs.append(("melee_%d" % s, ["--teams", ";".join(teams), "--seed", str(s), "--max-seconds", "60"]))
    if kinds:
        for f in ids:
            team = ",".join([f] * 10)
            runs.append(("kind_%s" % f, ["--teams", ";".join([team] * 8), "--seed", "7", "--max-seconds", "30"]))
    left = ",".join(ids[:5])
    right = ",".join(ids[5:10])
    runs.append(("wheel", ["--wheel", "%s;%s" % (left, right), "--seed", "5", "--max-seconds", "240"]))
    return runs


def strip(line):
    line = line.strip()
    if not line.startswith("{"):
        return line
    try:
        obj = json.loads(line)
    except ValueError:
        return line
    for k in WALL_CLOCK:
        obj.pop(k, None)
    return json.dumps(obj, sort_keys=True)


def run(sim, args, env):
    p = subprocess.run([sim, "--events"] + args, capture_output=True, text=True, env=env, timeout=900)
    return [strip(l) for l in p.stdout.splitlines() if l.strip()]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--jobs", type=int, default=max(2, (os.cpu_count() or 4) - 1))
    ap.add_argument("--quick", action="store_true", help="one melee instead of three")
    ap.add_argument("--kinds", action="store_true", help="also an 8 x 10 melee of each fighter alone (30 s)")
    a = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="event_guard_") as tmp:
        sys.exit(guard(a, tmp))


def guard(a, tmp):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ARENA_USER_DIR=tmp)
    ids = fighters(a.before, env)
    runs = battles(ids, a.quick, a.kinds)

    def one(item):
        name, args = item
        return name, run(a.before, args, env), run(a.after, args, env)

    bad = 0
    events = 0
    with ThreadPoolExecutor(a.jobs) as ex:
        for name, old, new in ex.map(one, runs):
            events += len(old)
            if old != new:
                bad += 1
                n = next((i for i, (x, y) in enumerate(zip(old, new)) if x != y), min(len(old), len(new)))
                print("DIFFERS %s at line %d of %d/%d" % (name, n + 1, len(old), len(new)))
                print("  before: %s" % (old[n][:300] if n < len(old) else "<end>"))
                print("  after:  %s" % (new[n][:300] if n < len(new) else "<end>"))
    print("event_guard: %d battles, %d lines, %d differ" % (len(runs), events, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    main()
