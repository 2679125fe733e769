#!/bin/bash
# Plays the program in process with e2e_play from a first start in fresh user folders (the first career day with
# its tutorial and the first survival cafe, or the cafe alone), then reads pref.dat back with e2e_pref_check: one
# profile with the typed name, the day passed, the career and survival records in their tables; the closed survival
# cafe's notice, before the cafe list, with its money, time and day. Also: the settings
# file is written, no crash report, no log line about the content. On failure the bot's frames and log stay in the
# output folder.
# Usage: plays_a_day_and_a_survival_cafe.sh <e2e_play> <e2e_pref_check> <folder holding data.pak> <output folder>
#        both|survival
set -u

play=${1:?usage}
check=${2:?usage}
data=${3:?usage}
out=${4:?usage}
mode=${5:-both}
name="Ilvane Tester"

source "$(dirname "$0")/play_session.sh"

fail() {
    echo "FAIL: $*"
    echo "--- e2e_play output ---"
    tail -n 30 "$scratch/play.out" 2>/dev/null
    tail -n 30 "$scratch/play.err" 2>/dev/null
    echo "(the bot's log and frames are in $out)"
    exit 1
}

"$play" --data "$data" --bounds main_menu/main_menu_dlg/right_page/quit >/dev/null 2>&1 ||
    fail "the built content has no main menu to play from"

# Nobody looks at the frames: the program draws only those the bot saves.
args=(--data "$data" --name "$name" --out "$out" --skip-drawing --survival 1)
[ "$mode" = both ] && args=(--data "$data" --name "$name" --out "$out" --skip-drawing --career 1 --survival 1)
rm -f "$data/crash.txt"
(cd "$scratch" && "$play" "${args[@]}") >"$scratch/play.out" 2>"$scratch/play.err"
status=$?
cat "$scratch/play.out"
[ "$status" -eq 0 ] || fail "e2e_play exited with status $status"
pace=$(check_inputs "$out/inputs.txt") || fail "the bot broke a person's pace: $pace"

last=$(tail -n 1 "$scratch/play.out")
survival_money=$(sed -n 's/.*survival 1 money \([0-9-]*\) place \([0-9-]*\).*/\1/p' <<<"$last")
survival_place=$(sed -n 's/.*survival 1 money \([0-9-]*\) place \([0-9-]*\).*/\2/p' <<<"$last")
[ -n "$survival_money" ] && [ -n "$survival_place" ] || fail "no survival result in: $last"
# The closed cafe says what it reached before the cafe list: its money, the time it stayed open, the day reached.
closed=$(grep -o 'answered the notice box: "The cafe has closed[^"]*" "[^"]*"' "$out/e2e_log.txt" | tail -n 1)
[ -n "$closed" ] || fail "the closed survival cafe told nothing before the cafe list"
grep -q "earned \$$survival_money in [0-9]*:[0-9][0-9] open and reached day [1-9]" <<<"$closed" ||
    fail "the closed survival cafe's notice does not hold its money ($survival_money), time and day: $closed"
check_args=(--name "$name" --survival-money "$survival_money" --survival-place "$survival_place")
if [ "$mode" = both ]; then
    result=$(sed -n 's/.*career 1 money [0-9-]* result \([a-z]*\).*/\1/p' <<<"$last")
    [ "$result" = goal ] || [ "$result" = expert ] || fail "the first day ended with \"$result\", not passed"
    goal=$(sed -n 's/^e2e: career 1 goal \([0-9]*\) expert.*/\1/p' "$scratch/play.out" | head -n 1)
    [ -n "$goal" ] || fail "e2e_play did not print the first day's goal"
    check_args+=(--furthest 2 --career-goal "$goal")
fi
"$check" "${check_args[@]}" || fail "pref.dat does not hold the results"

[ -s "$XDG_CONFIG_HOME/Ostrel Games/Ilvane Cafe/registry.txt" ] || fail "the settings file was not written"
[ ! -e "$data/crash.txt" ] && [ ! -e "$scratch/crash.txt" ] || fail "a crash report was written"
if grep -q '^\[[a-z]*\] content:' "$scratch/play.err"; then
    grep '^\[[a-z]*\] content:' "$scratch/play.err" | head -n 10
    fail "the run logged about its content"
fi
echo "PASS: $last"
