#!/usr/bin/env bash
# The end-to-end tests of this build hold the program to what a player accepts: read from the test definitions as
# CTest has them, each test's bounds (tests/e2e/CMakeLists.txt) are at most a player's (a change of screen mode with
# its first frame 15 s, a quit 15 s, SIGTERM 10 s, a click's answer 3 s), under its timeout, which only guards
# against a hang; and the scripts wait for a quit with those bounds, not with a number of their own.
# Usage: player_bounds.sh <source folder> <ctest> <build folder>
set -uo pipefail
source_dir=$1 ctest=$2 build_dir=$3
failures=0

read -r -d '' checker <<'PYTHON'
import json
import sys

players = {"ILVANE_MODE_SECONDS": 15, "ILVANE_QUIT_SECONDS": 15, "ILVANE_SIGTERM_SECONDS": 10, "ILVANE_CLICK_SECONDS": 3}
faults = []
tests = [t for t in json.load(sys.stdin)["tests"] if t["name"].startswith("e2e.")]
for test in tests:
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    environment = dict(entry.split("=", 1) for entry in properties.get("ENVIRONMENT", []))
    timeout = float(properties.get("TIMEOUT", 0))
    for bound, limit in players.items():
        if bound not in environment:
            faults.append(f"{test['name']}: no {bound}")
        elif int(environment[bound]) > limit:
            faults.append(f"{test['name']}: {bound}={environment[bound]}, a player waits {limit}")
        elif timeout and timeout <= int(environment[bound]):
            faults.append(f"{test['name']}: its timeout of {timeout:g} s ends it before {bound}={environment[bound]}")
if not tests:
    faults.append("no end-to-end test is defined")
for fault in faults:
    print("FAIL:", fault)
print(f"{len(tests)} end-to-end tests read")
sys.exit(1 if faults else 0)
PYTHON
"$ctest" --test-dir "$build_dir" --show-only=json-v1 | python3 -c "$checker" || failures=$((failures + 1))

# A quit awaited for a number of seconds written in a script, not for its bound.
while IFS= read -r line; do
    echo "FAIL: a quit awaited without its bound: $line"
    failures=$((failures + 1))
done < <(grep -nE '^\s*[^#]*expect_clean_exit\s' "$source_dir"/tests/e2e/*.sh |
    grep -vE 'expect_clean_exit\s+("?\$\{?|\$\(\(.*)ILVANE_(QUIT|SIGTERM)_SECONDS')

[ "$failures" -eq 0 ] && echo "every end-to-end test waits no longer than a player would"
exit "$failures"
