#!/bin/bash
# Plays the first career day with e2e_play as a hasty player (--stray-clicks) from a first start in fresh user
# folders: no click sooner than 0.4 s after the last, a click on what the last tutorial note asked for right as the
# next note opens, the notes read rather than closed. The day must end with its goal, and the lesson must never wait
# for the player longer than 10 s of game time with no note in sight (e2e_play fails the run then).
# Usage: plays_the_tutorial_with_stray_clicks.sh <e2e_play> <folder holding data.pak> <output folder>
set -u

play=${1:?usage}
data=${2:?usage}
out=${3:?usage}

source "$(dirname "$0")/play_session.sh"

(cd "$scratch" && "$play" --data "$data" --name "Hasty Tester" --out "$out" --career 1 --stray-clicks \
    --skip-drawing) \
    >"$scratch/play.out" 2>"$scratch/play.err"
status=$?
last=$(tail -n 1 "$scratch/play.out")
fail() {
    echo "FAIL: $*"
    tail -n 30 "$scratch/play.out"
    tail -n 30 "$scratch/play.err"
    echo "(the bot's log and frames are in $out)"
    exit 1
}
[ "$status" -eq 0 ] || fail "e2e_play exited with status $status: $last"
pace=$(check_inputs "$out/inputs.txt") || fail "the bot broke a person's pace: $pace"
result=$(sed -n 's/.*career 1 money [0-9-]* result \([a-z]*\).*/\1/p' <<<"$last")
[ "$result" = goal ] || [ "$result" = expert ] || fail "the first day ended with \"$result\", not passed"
strays=$(sed -n 's/.*stray clicks \([0-9]*\).*/\1/p' <<<"$last")
[ -n "$strays" ] && [ "$strays" -gt 0 ] || fail "no stray click was made: $last"
echo "PASS: $last"
