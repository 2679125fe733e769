#!/usr/bin/env bash
# A ctest run filtered by label must fail, not pass empty, when a test program is missing, cannot list its suites, or
# lists none: each case is a hand-written test folder whose only program is such a one, read through
# cmake/IlvaneSuiteTests.cmake as the build's own test folders are.
# Usage: filtered_runs_fail.sh <source folder> <ctest> <scratch folder>
set -euo pipefail
source_dir=$1 ctest=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

# A program that lists no suites, as one whose sources hold no test.
printf '#!/bin/sh\nexit 0\n' >"$scratch/prog_lists_nothing"
# One that ends at start, as a sanitizer build does on a kernel whose memory layout it cannot handle.
printf '#!/bin/sh\necho "cannot start" >&2\nexit 66\n' >"$scratch/prog_fails_at_start"
chmod +x "$scratch/prog_lists_nothing" "$scratch/prog_fails_at_start"

failures=0
# case name, executable, the stand-in test expected in the run ("" for none)
while read -r name executable expected; do
    dir=$scratch/$name
    mkdir -p "$dir"
    cat >"$dir/CTestTestfile.cmake" <<CTEST
set(ILVANE_TEST_TARGET "ghost_tests")
set(ILVANE_SUITE_LABELS "threads;isolated;plain")
set(ILVANE_TEST_EXECUTABLE "$executable")
set(ILVANE_TEST_WORKING_DIRECTORY "$dir")
include("$source_dir/cmake/IlvaneSuiteTests.cmake")
CTEST
    for label in threads isolated plain ghost_tests; do
        if output=$("$ctest" --test-dir "$dir" --no-tests=error -L "^$label\$" 2>&1); then
            echo "FAIL $name, -L $label: the run passed"
            failures=$((failures + 1))
        elif [ "$expected" != - ] && ! grep -q "$expected" <<<"$output"; then
            echo "FAIL $name, -L $label: $expected did not run:"
            echo "$output"
            failures=$((failures + 1))
        fi
    done
done <<CASES
not_built $scratch/missing_program ghost_tests_NOT_BUILT
fails_at_start $scratch/prog_fails_at_start ghost_tests_DISCOVERY_FAILED
lists_nothing $scratch/prog_lists_nothing -
CASES
[ "$failures" -eq 0 ] && echo "every filtered run failed"
exit "$failures"
