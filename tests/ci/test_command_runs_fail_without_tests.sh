#!/usr/bin/env bash
# Every ctest run of the test command (scripts/test.sh) fails when it finds no test, as a build that lost its tests
# or a label that matches nothing must not pass: the command's run_tests, taken from the script as it is, run on a
# test folder that holds none, fails; and no ctest run of the script goes around run_tests (a listing, -N, runs
# nothing).
# Usage: test_command_runs_fail_without_tests.sh <source folder> <scratch folder>
set -uo pipefail
source_dir=$1 scratch=$2
script=$source_dir/scripts/test.sh
rm -rf "$scratch"
mkdir -p "$scratch/empty"
: >"$scratch/empty/CTestTestfile.cmake"
failures=0

definition=$(sed -n '/^run_tests() {$/,/^}$/p' "$script")
if [ -z "$definition" ]; then
    echo "FAIL: scripts/test.sh defines no run_tests"
    exit 1
fi
# The function as the script has it, with its step timer left out.
step() {
    shift
    "$@"
}
jobs=1
eval "$definition"
if output=$(run_tests "$scratch/empty" 2>&1); then
    echo "FAIL: run_tests passed on a folder without tests:"
    echo "$output"
    failures=$((failures + 1))
fi

# ctest started elsewhere in the script than in run_tests, other than to list.
while IFS= read -r line; do
    echo "FAIL: a ctest run outside run_tests: $line"
    failures=$((failures + 1))
done < <(sed '/^run_tests() {$/,/^}$/d' "$script" | grep -nE '(^|[^-[:alnum:]_])ctest\b' | grep -vE '(^[0-9]+:\s*#|\s-N\b)')

[ "$failures" -eq 0 ] && echo "the test command's ctest runs fail without tests"
exit "$failures"
