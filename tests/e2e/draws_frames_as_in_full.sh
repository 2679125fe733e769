#!/bin/bash
# Plays sessions of the program in process with e2e_play --check-frames, on the 2-D or the 3-D drawing path: every
# frame, as the program draws it (only where something changed), is drawn again in full and the two compared byte
# for byte. Fails on any frame that differs, on a session that did not end as stated, when the path asked for is
# not the one drawn, or when no frame was drawn in damaged regions short of the whole screen. With --real-clock among
# the options the session runs on the process's own time; a tour (--tour) must have waited out a still screen at
# least once (a running day is never still, and waits only on the menus before it, if at all).
# Usage: draws_frames_as_in_full.sh <e2e_play> <folder holding data.pak> <output folder> 2d|3d <e2e_play options>
set -u

play=${1:?usage}
data=${2:?usage}
out=${3:?usage}
path=${4:?usage}
shift 4

source "$(dirname "$0")/play_session.sh"

fail() {
    echo "FAIL: $*"
    echo "--- e2e_play output ---"
    tail -n 30 "$scratch/play.out" 2>/dev/null
    grep -m 10 'differs from its full redraw' "$scratch/play.err" 2>/dev/null
    tail -n 10 "$scratch/play.err" 2>/dev/null
    echo "(the bot's log and frames are in $out)"
    exit 1
}

(cd "$scratch" && "$play" --data "$data" --out "$out" --check-frames --draw "$path" "$@") >"$scratch/play.out" 2>"$scratch/play.err"
status=$?
cat "$scratch/play.out"
[ "$status" -eq 0 ] || fail "e2e_play exited with status $status"
line=$(grep '^e2e: frames checked' "$scratch/play.out")
[ -n "$line" ] || fail "no frame check reported"
want="2-D"
[ "$path" = 3d ] && want="3-D"
[[ "$line" == *"drawn in $want" ]] || fail "the frames were not drawn in $want: $line"
[[ "$line" =~ \(([0-9]+)\ in\ damaged\ regions\) ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] ||
    fail "no frame was drawn in damaged regions: $line"
if [[ " $* " == *" --real-clock "* ]]; then
    still=$(grep '^e2e: still waits' "$scratch/play.out")
    [[ "$still" =~ still\ waits\ ([0-9]+) ]] || fail "no count of still waits reported"
    [[ " $* " != *" --tour "* ]] || [ "${BASH_REMATCH[1]}" -gt 0 ] ||
        fail "the loop never waited out a still screen: $still"
    line="$line; ${still#e2e: }"
fi
echo "PASS: $line"
