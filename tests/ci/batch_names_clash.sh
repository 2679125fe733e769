#!/usr/bin/env bash
# scripts/check-batch-names.py fails, naming the name and both files, when two files of one library or test program
# define the same file-scope name, and passes names that cannot meet in a batch. Each case is a pair of small
# sources listed as one target; last, the build's own batched sources must pass.
# Usage: batch_names_clash.sh <source folder> <build folder> <scratch folder>
set -uo pipefail
source_dir=$1 build_dir=$2 scratch=$3
check=$source_dir/scripts/check-batch-names.py
rm -rf "$scratch"
mkdir -p "$scratch"

failures=0
# run_case NAME EXPECT(clash|pass) NEEDLE FIRST SECOND [TARGET [SECOND-TARGET]]: the two sources as files of TARGET
# (a library unless given), the second of SECOND-TARGET if given; a clash must fail the check with NEEDLE and both
# files named in its output.
run_case() {
    local name=$1 expect=$2 needle=$3 target=${6:-engine} output status
    local second_target=${7:-$target}
    mkdir -p "$scratch/$name"
    printf '%s\n' "$4" >"$scratch/$name/First.cpp"
    printf '%s\n' "$5" >"$scratch/$name/Second.cpp"
    printf '%s\t%s\n' "$target" "$scratch/$name/First.cpp" "$second_target" "$scratch/$name/Second.cpp" \
        >"$scratch/$name/batched_sources.txt"
    output=$("$check" "$scratch/$name/batched_sources.txt" 2>&1)
    status=$?
    if [ "$expect" = pass ]; then
        [ $status -eq 0 ] && return
        echo "FAIL $name: the check failed on names that cannot clash:"
    elif [ $status -ne 0 ] && [[ $output == *"$needle"* && $output == *First.cpp* && $output == *Second.cpp* ]]; then
        return
    else
        echo "FAIL $name: the check did not fail naming '$needle' and both files (status $status):"
    fi
    echo "$output"
    failures=$((failures + 1))
}

run_case anonymous_function clash "'MakeControl'" \
    'namespace {
int MakeControl(int kind) { return kind; }
} // namespace' \
    'namespace {
template <class Control>
Control* MakeControl(const char* name, int id) { return nullptr; }
} // namespace'
run_case anonymous_table clash "'kCases'" \
    'namespace {
struct Case { const char* name; int value; };
const Case kCases[] = {{"a", 1}, {"b", 2}};
}' \
    'namespace {
constexpr std::array<int, 2> kCases{3, 4};
}'
run_case static_function clash "'Pyxo::Clamp'" \
    'namespace Pyxo { static int Clamp(int v) { return v < 0 ? 0 : v; } }' \
    'namespace Pyxo {
static inline float Clamp(float v, float hi) { return v > hi ? hi : v; }
}' \
    pyxo_tests
run_case anonymous_type clash "'Recorder'" \
    'namespace { class Recorder : public Base { void Draw() override {} }; }' \
    'namespace { struct Recorder { int calls = 0; }; }'
run_case type_alias clash "'Calls'" \
    'namespace { using Calls = std::vector<std::string>; }' \
    'namespace { using Calls = std::vector<int>; }'
run_case static_variable clash "'gCount'" \
    'static int gCount = 0;' \
    'namespace { std::atomic<int> gCount{0}; }'
# A using-directive brings the names of its namespace (here from a header beside the file) to the other files.
mkdir -p "$scratch/using_directive" "$scratch/using_elsewhere"
printf 'namespace Pyxo::Pixels {\nint Blend(int a, int b);\nstruct Row;\n}\n' |
    tee "$scratch/using_directive/Pixels.h" >"$scratch/using_elsewhere/Pixels.h"
run_case using_directive clash "'Blend' is also in namespace Pixels" \
    '#include "Pixels.h"
namespace Pyxo { using namespace Pixels; void Draw() {} }' \
    'namespace Pyxo { namespace { int Blend(int v) { return v; } } }'
run_case using_elsewhere pass "" \
    '#include "Pixels.h"
namespace Pyxo { using namespace Pixels; void Draw() {} }' \
    'namespace { int Blend(int v) { return v; } }
namespace Pyxo::Pixels { int Blend(int a, int b) { return a + b; } }'
# Names that cannot meet: in other namespaces, inside a function or a class, declared in a header's class, or given
# only in a comment, a string or a test macro.
run_case other_namespaces pass "" \
    'namespace A { namespace { int Helper() { return 1; } } }' \
    'namespace B { namespace { int Helper() { return 2; } } }'
run_case local_names pass "" \
    'int Run() { static int calls = 0; struct Step { int n; }; return ++calls; }
class Widget { static int Count(); };' \
    'void Go() { static int calls = 1; } // namespace { int calls; }
const char* kText = R"(namespace { int calls; })";
TEST(Suite, calls) {}'
run_case external_declarations pass "" \
    'namespace Pyxo { void Draw(); extern int gFrames; }' \
    'namespace Pyxo { void Draw(); extern int gFrames; void Draw() {} }'
run_case print_to_overloads pass "" \
    'namespace { struct A {}; void PrintTo(const A&, std::ostream*) {} }' \
    'namespace { struct B {}; void PrintTo(const B&, std::ostream*) {} }' \
    platform_tests
run_case other_programs pass "" \
    'namespace { int Helper() { return 1; } }' \
    'namespace { int Helper() { return 2; } }' \
    engine game

if ! output=$("$check" "$build_dir/batched_sources.txt" 2>&1); then
    echo "FAIL: the build's own sources clash:"
    echo "$output"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every clash was found and named, and the build's sources have none"
exit "$failures"
