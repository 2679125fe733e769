#!/usr/bin/env python3
"""Level loads of two builds, interleaved: `game_bench --loads-only 1` of each, one after the other, --runs times,
each with a runtime folder of its own; prints the one-minute load average before each run and, per load and build,
the medians (with ranges) of the wall time to the first frame, the CPU of the other threads (the loaders), the
main thread's begin step and its CPU in the first frame, ms.

  bench/game/loads_before_after.py --before "main/build/bench/game_bench" --after "build/bench/game_bench" [--runs 7]

A command may carry its own arguments, e.g. "game_bench --data <folder holding data.pak>".
"""
import argparse
import os
import re
import shlex
import statistics
import subprocess
import tempfile

PATTERN = re.compile(r"load of (.*?): ([\d.]+) ms to the first frame drawn; CPU ([\d.]+) ms on other threads; "
                     r"the level's begin on the main thread ([\d.]+) ms \(CPU ([\d.]+)\); CPU ([\d.]+) ms in the "
                     r"first frame")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    builds = {"before": shlex.split(args.before), "after": shlex.split(args.after)}
    results = {name: {} for name in builds}
    loads = []
    for _ in range(args.runs):
        for name, command in builds.items():
            loads.append(open("/proc/loadavg").read().split()[0])
            with tempfile.TemporaryDirectory() as runtime:
                out = subprocess.run(command + ["--loads-only", "1"], capture_output=True, text=True,
                                     env=dict(os.environ, XDG_RUNTIME_DIR=runtime)).stdout
            for match in PATTERN.finditer(out):
                results[name].setdefault(match.group(1), []).append([float(match.group(k)) for k in range(2, 7)])
    print("one-minute load averages before the runs:", " ".join(loads))
    for level in results["before"]:
        for name in builds:
            runs = results[name].get(level, [])
            if not runs:
                continue
            columns = list(zip(*runs))
            median = [statistics.median(column) for column in columns]
            print(f"{level:16s} {name:6s} runs {len(runs)}: wall {median[0]:.1f} ({min(columns[0]):.1f}-"
                  f"{max(columns[0]):.1f}), other threads' CPU {median[1]:.1f} ({min(columns[1]):.1f}-"
                  f"{max(columns[1]):.1f}), begin {median[2]:.1f} (CPU {median[3]:.1f}), first frame CPU {median[4]:.1f}")


if __name__ == "__main__":
    main()
