#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test headless, each in the build where
# it finds most: the whole program's tests (end-to-end, content, set-up) in a plain build with g++, as players run
# it, with the unit suites that check what only that build has (marked ILVANE_PLAIN_SUITE: the AVX2 kernels, the C
# library's allocator); the other unit tests and the program's riskier sessions under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a clang build that holds the fuzzers too; the threaded suites once more under
# ThreadSanitizer, with clang; last, each fuzzer runs for a few seconds over its kept inputs. The plain build
# compiles the benchmarks too (bench/README.md).
# Each ctest ends on its summary line ("100% tests passed, 0 tests failed out of N") and fails when it finds no
# test; each build and run prints its CPU time ("== step: ..."), which README.md's figures add up.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# The tracked sources are kept as Debian's clang-format leaves them (the .clang-format at the root).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run -Werror
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# ILVANE_JOBS sets the parallel jobs of each build and run (all cores by default).
jobs=${ILVANE_JOBS:-$(nproc)}

step() {
    local name=$1
    shift
    /usr/bin/time -f "== $name: %U s user, %S s system, %e s wall" "$@"
}

build() {
    local dir=$1
    shift
    step "$dir build" cmake --build "$dir" -j "$jobs" "$@"
}

run_tests() {
    local dir=$1
    shift
    step "$dir tests" ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 --no-tests=error "$@"
}

# Every build keeps line tables only (-g1): a failure's stack names its lines, and the full debug information,
# which costs a third of the compile time and most of the disk, is left out. The libraries and the test programs
# compile in batches (ILVANE_LIBRARY_BATCH, ILVANE_TEST_BATCH, cmake/IlvaneLibrary.cmake).
configure() {
    local dir=$1 type=$2 flags=$3
    shift 3
    cmake -S . -B "$dir" -G Ninja -DILVANE_WERROR=ON -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_CXX_FLAGS_"${type^^}"="$flags" -DCMAKE_C_FLAGS_"${type^^}"="$flags" "$@"
}

# Fails, naming them, when a suite marked with the given mark (tests/SuiteLabels.h) is missing from the tests of a
# build folder that carry its label: a build that runs only marked suites must run every one of them.
require_marked() {
    local dir=$1 label=$2 mark=$3
    local listed marked missing=()
    listed=$(ctest --test-dir "$dir" -N -L "^$label\$" | sed -n 's/^ *Test *#[0-9]*: //p')
    marked=$(grep -rhoE "^\s*$mark\([A-Za-z0-9_]+\)" tests --include='*.test.cpp' |
        sed -E 's/.*\((.*)\)/\1/' | sort -u)
    for suite in $marked; do
        grep -Eq "(^|/)$suite(/|\.|\$)" <<<"$listed" || missing+=("$suite")
    done
    if [ ${#missing[@]} -ne 0 ]; then
        echo "The $dir run lacks ${#missing[@]} suites marked $mark: ${missing[*]}" >&2
        exit 1
    fi
    echo "The $dir run holds all $(wc -w <<<"$marked") suites marked $mark ($(wc -l <<<"$listed") tests)."
}

# The content tools and generators are built once, in the plain build; the sanitizer builds run those
# (ILVANE_HOST_TOOLS), so that only code under test is compiled and run instrumented. The plain build compiles only
# the unit test files that mark a suite ILVANE_PLAIN_SUITE (ILVANE_UNIT_TESTS_MARKED) and runs those suites; the
# sanitizer build compiles every unit test and runs all the others. ctest runs each GoogleTest suite as one process
# (tests/SuiteLabels.h).
configure build-test RelWithDebInfo "-O2 -g1 -DNDEBUG" -DILVANE_UNIT_TESTS=ON -DILVANE_UNIT_TESTS_MARKED=plain \
    -DILVANE_BENCH=ON
scripts/check-batch-names.py build-test/batched_sources.txt # files compiled together, before any is compiled
build build-test
require_marked build-test plain ILVANE_PLAIN_SUITE
run_tests build-test

# The sanitizer builds compile with clang, faster than g++ at these options; -Werror holds for both compilers, and
# clang links its sanitizer runtimes into each program. The sanitizers at -O1: they find the same faults as at -O0,
# and the instrumented tests run several times faster. The test sources themselves compile at -O0, in a third less
# time: a run's time is spent in the code under test. Assertions stay on. The fuzzers are built here too
# (ILVANE_FUZZ, fuzz/CMakeLists.txt), so that the code they reach is compiled once for them and for the tests; it
# carries the fuzzers' coverage instrumentation in the tests' runs as well. A folder configured before with another
# compiler starts anew: CMake keeps a folder's compiler, and when told another one drops the options given with it.
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
forget_other_compiler() {
    local cache=$1/CMakeCache.txt
    if [ -f "$cache" ] && ! grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=(.*/)?clang\+\+$' "$cache"; then
        rm -rf "$cache" "$1/CMakeFiles"
    fi
}
forget_other_compiler build-sanitize
configure build-sanitize Debug "-O1 -g1" "${clang[@]}" -DILVANE_SANITIZE=ON -DILVANE_FUZZ=ON \
    -DILVANE_HOST_TOOLS="$PWD/build-test" -DILVANE_TEST_COMPILE_OPTIONS=-O0
build build-sanitize
# Every allocation records the stack that made it: ten frames (not thirty) name the caller in a report as well, at
# less cost for each allocation. Leaks, errors and what is checked stay as they are.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=10 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests build-sanitize -LE '^plain$'

# ThreadSanitizer needs a build of its own. Its test executables hold only the files that mark a threaded suite
# (ILVANE_THREADED_SUITE beside their tests: their code starts a thread; the sanitizer run above fails for a suite
# that starts one unmarked), and it runs the suites labelled "threads". Every marked suite must be among them. Its
# batches are the sanitizer build's, less the files without a threaded suite.
forget_other_compiler build-tsan
configure build-tsan RelWithDebInfo "-O1 -g1 -DNDEBUG" "${clang[@]}" -DILVANE_TSAN=ON \
    -DILVANE_HOST_TOOLS="$PWD/build-test" -DILVANE_TEST_COMPILE_OPTIONS=-O0
build build-tsan --target test_programs
require_marked build-tsan threads ILVANE_THREADED_SUITE
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" \
    run_tests build-tsan -L '^threads$'

# The fuzzers, built in the sanitizer build: each runs for ILVANE_FUZZ_SMOKE_SECONDS over its kept inputs
# (tests/data/fuzz/<target>/) and new ones from a fixed seed; a crash fails the step.
step "build-sanitize fuzzer runs" cmake --build build-sanitize -j "$jobs" --target fuzz-smoke
