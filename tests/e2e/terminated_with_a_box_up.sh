#!/bin/bash
# SIGTERM ends the program promptly whatever box is up: ilvane-cafe started under an X server on a player folder
# whose lock file is a folder shows the box that says it cannot save (naming the lock file); a SIGTERM then must end
# it, not wait for the box to be answered, with status 0 and its settings saved, as a logout would have it, within
# what a logout waits for.
# Usage: terminated_with_a_box_up.sh <path of ilvane-cafe>
set -u

program=$(realpath "${1:?usage: terminated_with_a_box_up.sh <ilvane-cafe>}")
source "$(dirname "$0")/xvfb_session.sh"
require_tools xwininfo
cd "$scratch"
mkdir -p "$XDG_DATA_HOME/Ostrel Games/Ilvane/pref.dat.lock"
start_xvfb
"$program" >"$scratch/program.log" 2>&1 &
app_pid=$!
# The box's title is UTF-8 only, which xdotool's search does not read.
deadline=$(deadline_in 120)
while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its box appeared"
    [[ $(xwininfo -root -tree 2>/dev/null) == *'"Progress not saved"'* ]] && break
    nap 0.1
done
xwininfo -root -tree 2>/dev/null | grep -qF '"Progress not saved"' || fail "the box that says it cannot save never appeared"
grep -q 'cannot take the lock .*pref.dat.lock' "$scratch/program.log" ||
    fail "the log does not name the lock that cannot be taken"

kill -TERM "$app_pid"
expect_clean_exit "$ILVANE_SIGTERM_SECONDS" "SIGTERM with the box up"
settings="$XDG_CONFIG_HOME/Ostrel Games/Ilvane Cafe/registry.txt"
grep -qF 'value "InProgress" dword 0' "$settings" 2>/dev/null || fail "the settings were not saved at the end"
[ ! -e "$XDG_DATA_HOME/Ostrel Games/Ilvane/pref.dat" ] || fail "the player file was written without its lock"
echo "PASS: with its box up the program ended on SIGTERM, saving its settings and leaving the player file alone"
