#!/bin/bash
# Plays career days and survival cafes with e2e_play from a first start in fresh user folders (the career opened up
# to each level as for a player who got that far) and prints its line per level. Fails when the run fails, when a
# day ends below its goal, when a survival cafe closes before its first day's goal (day 2 not reached), naming
# the level and its figures, or when the bot's inputs broke a person's pace (check_inputs of play_session.sh). On
# failure the bot's frames and log stay in the output folder.
# Usage: plays_levels.sh <e2e_play> <folder holding data.pak> <output folder> [--career <a>[-<b>]]
#        [--survival <a>[-<b>]] [other e2e_play options]
set -u

play=${1:?usage}
data=${2:?usage}
out=${3:?usage}
shift 3

source "$(dirname "$0")/play_session.sh"

(cd "$scratch" && "$play" --data "$data" --out "$out" "$@") >"$scratch/play.out" 2>"$scratch/play.err"
status=$?
grep '^e2e: \(career\|survival\) [0-9]* goal ' "$scratch/play.out"

failures=$(awk '
    $2 == "career" && $NF == "fail" { printf "career day %s ended with $%s, below its goal of $%s (expert $%s)\n", $3, $9, $5, $7 }
    $2 == "survival" && $4 == "goal" && $11 < 2 {
        printf "survival cafe %s closed after %s s with $%s on day %s, before its first goal of $%s\n", $3, $9, $7, $11, $5
    }' <(grep '^e2e: \(career\|survival\) [0-9]* goal ' "$scratch/play.out"))
pace=$(check_inputs "$out/inputs.txt") || failures+="${failures:+; }the bot broke a person's pace: $pace"
if [ "$status" -ne 0 ] || [ -n "$failures" ]; then
    [ -n "$failures" ] && echo "FAIL: $failures"
    [ "$status" -ne 0 ] && echo "FAIL: e2e_play exited with status $status: $(tail -n 1 "$scratch/play.out")"
    echo "--- e2e_play output ---"
    tail -n 20 "$scratch/play.err"
    echo "(the bot's log and frames are in $out)"
    exit 1
fi
echo "PASS: $(tail -n 1 "$scratch/play.out")"
