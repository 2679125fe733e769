#!/bin/bash
# The program loses its X connection: the server ends under it, or its window is killed as a desktop's "kill"
# does (the server closes the connection). It must end within seconds, with a failure status, its locks free for
# the next start and its player file as it last saved it. Xlib's own answer ran the exit handlers under the live
# cursor thread, which hung the process for ever with the player file locked, and a SIGTERM then aborted it.
# Also a SIGTERM at the same moment with the connection whole (the cursor thread waiting for the pointer) ends it
# as a close does (tried at the menu). At the menu: the real program after its splash; in a day: e2e_play watching
# career day 2.
# The bound is what a player waits for a program whose window is gone, as for SIGTERM: ILVANE_SIGTERM_SECONDS
# (tests/e2e/CMakeLists.txt; a sanitizer build checks for leaks at an orderly end, slower on a loaded machine).
# Usage: display_connection_lost.sh <ilvane-cafe> <e2e_play> <folder holding data.pak> server|window|sigterm menu|day
set -u

program=$(realpath "${1:?usage: display_connection_lost.sh <ilvane-cafe> <e2e_play> <data> <loss> <where>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
loss=${4:?usage}
where=${5:?usage}
end_bound=${ILVANE_SIGTERM_SECONDS:?set by the test definition}
source "$(dirname "$0")/xvfb_session.sh"
require_tools xdotool flock cmp
cd "$scratch"
export ILVANE_LOG_DEBUG=1 # the splash says when the menus take over
start_xvfb
case "$where" in
menu)
    start_program "$program" "Ilvane Cafe"
    skip_splash
    ;;
day)
    start_program "$play" "Ilvane Cafe" --data "$data" --open 2 --career 2 --watch 600
    deadline=$(deadline_in 300)
    until log_has "e2e: watch "; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the day ran"
        [ "$SECONDS" -lt "$deadline" ] || fail "the day never ran"
        nap 0.2
    done
    ;;
*) fail "unknown place $where" ;;
esac

pref="$XDG_DATA_HOME/Ostrel Games/Ilvane/pref.dat"
[ -f "$pref" ] && [ -f "$pref.lock" ] || fail "no player file or no lock beside it once the $where showed"
cp "$pref" "$scratch/pref.before"
# The pointer rests: the cursor thread waits for it to move.
nap 1

before=$EPOCHREALTIME
case "$loss" in
server)
    what="the X server's end"
    kill "$xvfb_pid"
    ;;
window)
    what="the window's kill"
    xdotool windowkill "$window" || fail "the window could not be killed"
    ;;
sigterm)
    what="a SIGTERM"
    # e2e_play counts a watch cut short as a failed run: the real program alone says how a SIGTERM ended.
    [ "$where" = menu ] || fail "SIGTERM is tried at the menu only"
    kill -TERM "$app_pid"
    ;;
*) fail "unknown loss $loss" ;;
esac

deadline=$(deadline_in "$end_bound")
while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -le "$deadline" ]; do
    nap 0.05
done
if kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM "$app_pid"
    nap 5
    kill -0 "$app_pid" 2>/dev/null && fail "the program still ran $end_bound s after $what, and after a SIGTERM"
    wait "$app_pid"
    status=$?
    app_pid=""
    fail "the program still ran $end_bound s after $what; a SIGTERM then ended it with status $status"
fi
wait "$app_pid"
status=$?
app_pid=""
ended_ms=$(((${EPOCHREALTIME/./} - ${before/./}) / 1000))

if [ "$loss" = sigterm ]; then
    [ "$status" -eq 0 ] || fail "a SIGTERM at the $where ended the program with status $status"
else
    [ "$status" -eq 1 ] || fail "$what ended the program with status $status, not 1"
    log_has "is lost" || fail "the program did not say its X connection was lost"
fi
[ -z "$(find "$scratch" -name crash.txt)" ] || fail "a crash report was written"

# Every lock the program held is free: a next start takes it, and saves.
while IFS= read -r -d '' lock; do
    flock -n -E 75 "$lock" true || fail "$lock is still held"
done < <(find "$scratch" -name '*.lock' -print0)
cmp -s "$pref" "$scratch/pref.before" || fail "the player file changed after its last save"

echo "PASS: $what at the $where ended the program in $ended_ms ms with status $status, its locks free and" \
    "its player file whole"
