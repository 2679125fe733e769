#!/usr/bin/env bash
# The watch on thread starts (tests/SuiteLabels.cpp) fails a run whose suite starts a thread without its mark, and
# names that suite alone, in every build it runs in (a sanitizer's runtime linked in or loaded beside the program).
# Usage: unmarked_thread_fails.sh <the program built from UnmarkedThreadSuite.cpp>
set -uo pipefail
output=$("$1" 2>&1)
status=$?
printf '%s\n' "$output"
if [ $status -eq 0 ]; then
    echo "FAIL: the run passed, though a suite started a thread without its mark" >&2
    exit 1
fi
if ! grep -q '^UnmarkedThreadSuite starts a thread: mark it' <<<"$output"; then
    echo "FAIL: the run failed without naming the unmarked suite" >&2
    exit 1
fi
if grep -q '^MarkedThreadSuite starts a thread' <<<"$output"; then
    echo "FAIL: the marked suite was named too" >&2
    exit 1
fi
echo "The unmarked suite failed the run, as it should."
