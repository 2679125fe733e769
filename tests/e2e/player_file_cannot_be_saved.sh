#!/bin/bash
# A run whose player file cannot be saved (a folder stands where pref.dat goes) ends soon after the program says so:
# e2e_play fails the run, naming the player file, instead of playing on with nothing kept. Its frames stay few.
# Usage: player_file_cannot_be_saved.sh <e2e_play> <folder holding data.pak> <output folder>
set -u

play=${1:?usage}
data=${2:?usage}
out=${3:?usage}

source "$(dirname "$0")/play_session.sh"

mkdir -p "$XDG_DATA_HOME/Ostrel Games/Ilvane/pref.dat"
# The bound is far above what the run needs (seconds) and far below the hours of a run that plays on.
(cd "$scratch" && timeout 240 "$play" --data "$data" --name "Unsaved Tester" --out "$out" --career 1-2 \
    --skip-drawing) >"$scratch/play.out" 2>"$scratch/play.err"
status=$?
fail() {
    echo "FAIL: $*"
    tail -n 20 "$scratch/play.out"
    tail -n 20 "$scratch/play.err"
    echo "(the bot's log is in $out)"
    exit 1
}
[ "$status" -ne 124 ] || fail "e2e_play was still running after 240 s"
[ "$status" -eq 1 ] || fail "e2e_play exited with status $status, not 1"
grep -q "the player file cannot be saved" "$out/e2e_log.txt" || fail "the bot's log does not name the player file"
frames=$(find "$out" -name '*.png' | wc -l)
[ "$frames" -le 3 ] || fail "$frames frames were written"
echo "PASS: $(tail -n 1 "$scratch/play.out")"
