#!/usr/bin/env python3
"""Plays randomized battles through battle_sim for a given time and reports
what happened: duels and team melees (and gauntlet matches, once battle_sim
has --wheel) from every fighter, with random seeds and random viewer settings
(arena sizes, fighter overrides, texture scales). Meant for the sanitizer
build, where a crash, a sanitizer report, a hang or a changed result on a
re-run is a finding.

  tools/soak.py --seconds 180 [--sim build-asan/tools/battle_sim] [--jobs 6]
                [--seed N] [--keep DIR]

Each finding is printed with the command that reproduces it; its settings
folder is kept under --keep (default: a new folder in /tmp).
Exit status: 0 no finding, 1 findings, 2 bad arguments.
"""
import argparse
import concurrent.futures
import glob
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HANG_SECONDS = 600          # wall time after which a battle counts as hung
GRACE_SECONDS = 60          # how long battles still running at the end may go on
RERUN_EVERY = 10            # every n-th battle is played twice; both must agree
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Assertion `")


def fighters():
    ids = sorted(os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(ROOT, "data/actors/*.json")))
    return ids


def sim_supports(sim, flag):
    proc = subprocess.run([sim], capture_output=True, text=True, timeout=60)
    return flag in proc.stderr


def random_settings(rng, ids, folder):
    """Writes random but well-formed viewer settings into `folder`."""
    os.makedirs(folder, exist_ok=True)
    lines = []
    for mode in ("duel", "multiplayer", "wheel"):
        if rng.random() < 0.6:
            lines += [f"[{mode}]", f"width={rng.uniform(100, 4000):.1f}", f"height={rng.uniform(100, 4000):.1f}",
                      f"camera_zoom={rng.uniform(0.1, 3.0):.2f}", ""]
    with open(os.path.join(folder, "map_settings.cfg"), "w") as f:
        f.write("\n".join(lines))
    params, scales = [], []
    for fid in ids:
        if rng.random() < 0.5:
            params.append(f"{fid}/max_hp={rng.choice([1, 50, 500, 2000, 10000])}.0")
        if rng.random() < 0.5:
            params.append(f"{fid}/move_speed={rng.uniform(0, 1200):.1f}")
        if rng.random() < 0.5:
            params.append(f"{fid}/mass={rng.uniform(0.1, 10):.2f}")
        for anim in ("idle", "walk", "attack"):
            if rng.random() < 0.2:
                scales.append(f"{fid}/{anim}={rng.uniform(0.1, 3.0):.2f}")
    with open(os.path.join(folder, "actor_settings.cfg"), "w") as f:
        f.write("[actor_parameters]\n" + "\n".join(params) + "\n\n[texture_scales]\n" + "\n".join(scales) + "\n")


def random_battle(rng, ids, kinds):
    kind = rng.choice(kinds)
    if kind == "duel":
        return kind, ["--duel", f"{rng.choice(ids)},{rng.choice(ids)}"], 240
    if kind == "melee":
        teams = rng.randint(2, 8)
        # Mostly small teams; now and then a crowd (the game allows up to ten a team).
        most = 10 if rng.random() < 0.1 else 3
        spec = ";".join(",".join(rng.choice(ids) for _ in range(rng.randint(1, most))) for _ in range(teams))
        return kind, ["--teams", spec], 300
    return kind, wheel_arguments(rng, ids), 600


def wheel_arguments(rng, ids):
    """The gauntlet hook: two ordered rosters that fight one after another,
    in battle_sim's form --wheel "A,B,C;D,E". Played once battle_sim lists
    --wheel in its usage; change this if that form changes."""
    roster = lambda: ",".join(rng.choice(ids) for _ in range(rng.randint(1, 3)))
    return ["--wheel", f"{roster()};{roster()}"]


def play(sim, args, env, stop_at):
    """Runs one battle; one still running at `stop_at` is cut short (no finding
    unless it had already run for HANG_SECONDS)."""
    start = time.monotonic()
    limit = min(HANG_SECONDS, max(stop_at - start, 1.0))
    try:
        proc = subprocess.run([sim] + args, capture_output=True, text=True, env=env, timeout=limit)
    except subprocess.TimeoutExpired:
        code = "hang" if limit >= HANG_SECONDS else "cut"
        return {"code": code, "summary": None, "stderr": "", "wall": time.monotonic() - start}
    summary = None
    lines = proc.stdout.strip().splitlines()
    if lines:
        try:
            summary = json.loads(lines[-1])
        except json.JSONDecodeError:
            summary = None
    return {"code": proc.returncode, "summary": summary, "stderr": proc.stderr, "wall": time.monotonic() - start}


def comparable(summary):
    if not summary:
        return None
    s = dict(summary)
    s.pop("wall_seconds", None)
    return s


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seconds", type=float, required=True)
    ap.add_argument("--sim", default=os.path.join(ROOT, "build-asan/tools/battle_sim"))
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", default=None, help="folder for the findings' settings (default: a new one in /tmp)")
    a = ap.parse_args()
    if a.seconds <= 0 or a.jobs < 1 or not os.access(a.sim, os.X_OK):
        print("soak: give --seconds above 0, --jobs of 1 or more and a runnable --sim", file=sys.stderr)
        return 2
    master = a.seed if a.seed is not None else random.randrange(1 << 30)
    rng = random.Random(master)
    ids = fighters()
    kinds = ["duel", "melee"]
    # Hook for the gauntlet: played as soon as battle_sim knows --wheel.
    if sim_supports(a.sim, "--wheel"):
        kinds.append("wheel")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="abort_on_error=1:detect_leaks=1",
               LSAN_OPTIONS=f"suppressions={ROOT}/scripts/lsan.supp:print_suppressions=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    keep = a.keep or tempfile.mkdtemp(prefix="arena-soak-findings-")
    os.makedirs(keep, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="arena-soak-")
    print(f"soak: {a.seconds:g} s, {a.jobs} jobs, master seed {master}, fighters {','.join(ids)}, kinds {','.join(kinds)}",
          flush=True)

    counts = {k: 0 for k in kinds}
    outcomes = {}
    findings = []
    battles = 0
    deadline = time.monotonic() + a.seconds

    def job(n, kind, args, seed, settings_dir, rerun):
        full = args + ["--seed", str(seed), "--max-seconds", str(max_s[n]), "--data-dir", settings_dir]
        stop_at = deadline + GRACE_SECONDS
        first = play(a.sim, full, env, stop_at)
        second = play(a.sim, full, env, stop_at) if rerun and first["code"] in (0, 3) else None
        if second is not None and second["code"] == "cut":
            second = None
        return n, kind, full, settings_dir, first, second

    max_s = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        running = set()
        n = 0
        while True:
            while time.monotonic() < deadline and len(running) < a.jobs:
                kind, args, limit = random_battle(rng, ids, kinds)
                seed = rng.randrange(1 << 31)
                settings_dir = os.path.join(scratch, f"battle_{n}")
                random_settings(rng, ids, settings_dir)
                max_s[n] = limit
                running.add(pool.submit(job, n, kind, args, seed, settings_dir, n % RERUN_EVERY == 0))
                n += 1
            if not running:
                break
            done, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in done:
                i, kind, full, settings_dir, first, second = fut.result()
                battles += 1 + (second is not None)
                counts[kind] += 1
                code = first["code"]
                outcome = {0: "resolved", 3: "out of time", "cut": "cut at the end of the soak",
                           "hang": "hung"}.get(code, f"exit {code}")
                outcomes[f"{kind}: {outcome}"] = outcomes.get(f"{kind}: {outcome}", 0) + 1
                problem = None
                if code == "cut":
                    pass
                elif code not in (0, 3):
                    problem = f"exit {code}"
                elif first["summary"] is None:
                    problem = "no JSON summary"
                elif any(m in first["stderr"] for m in SANITIZER_MARKS):
                    problem = "sanitizer report"
                elif second is not None and comparable(second["summary"]) != comparable(first["summary"]):
                    problem = "a re-run with the same seed and settings ended differently"
                if problem:
                    kept = os.path.join(keep, f"battle_{i}")
                    shutil.copytree(settings_dir, kept, dirs_exist_ok=True)
                    full = [x if x != settings_dir else kept for x in full]
                    tail = "\n".join(first["stderr"].strip().splitlines()[-8:])
                    findings.append((problem, full, tail))
                    cmd = " ".join(shlex.quote(x) for x in [a.sim] + full)
                    print(f"soak: FINDING ({problem}): {cmd}\n{tail}", flush=True)
                shutil.rmtree(settings_dir, ignore_errors=True)
    shutil.rmtree(scratch, ignore_errors=True)
    if not findings and not a.keep:
        shutil.rmtree(keep, ignore_errors=True)
    print(f"soak: {battles} battles ({', '.join(f'{k} {v}' for k, v in counts.items())}; "
          f"every {RERUN_EVERY}th played twice), {len(findings)} findings")
    for k in sorted(outcomes):
        print(f"soak:   {k}: {outcomes[k]}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
