#!/bin/bash
# The real program once under an X server, with fresh user folders: the splash skipped with a key, a screenshot of
# the window that is not uniform (at least 16 colours, no colour on more than 90 % of it), a name typed and
# Enter, "quit" clicked where e2e_play places it, a clean exit, and pref.dat holding one profile of that name.
# The 60 s wait for the exit guards against a hang; it is no timing check.
# Usage: xvfb_smoke.sh <ilvane-cafe> <e2e_play> <folder holding data.pak>
set -u

program=$(realpath "${1:?usage: xvfb_smoke.sh <ilvane-cafe> <e2e_play> <data folder>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
check="$(dirname "$play")/e2e_pref_check"
source "$(dirname "$0")/xvfb_session.sh"
require_tools xdotool import convert

name="Smoke Tester"

# Where "quit" stands, from the built interface description (in user folders of its own).
mkdir -p "$scratch/bounds/data" "$scratch/bounds/config"
bounds=$(XDG_DATA_HOME="$scratch/bounds/data" XDG_CONFIG_HOME="$scratch/bounds/config" \
    "$play" --data "$data" --bounds main_menu/main_menu_dlg/right_page/quit 2>"$scratch/bounds.log" | tail -n 1)
grep -q "no bounds" "$scratch/bounds.log" && fail "the built content has no main menu to quit from"
read -r qx qy qw qh <<<"$bounds"
[ -n "${qh:-}" ] && [ "$qw" -gt 0 ] && [ "$qh" -gt 0 ] || { cat "$scratch/bounds.log"; fail "no bounds for quit: $bounds"; }

cd "$scratch"
export ILVANE_LOG_DEBUG=1 # the program says when the splash is over
start_in_xvfb "$program" "Ilvane Cafe"
xdotool windowfocus --sync "$window" || fail "the window did not take the focus"
# The splash leaves at a key; Escape types nothing into the name dialog behind it.
skip_splash

# The name card's first frame may still be on its way: screenshots until one shows the game, 30 s at most.
shot="$scratch/shot.png"
deadline=$(deadline_in 30)
while :; do
    import -window "$window" "$shot" 2>/dev/null || fail "no screenshot of the window"
    colours=$(convert "$shot" -format '%k' info:)
    pixels=$(convert "$shot" -format '%[fx:w*h]' info:)
    top=$(convert "$shot" -format %c histogram:info:- | sort -rn | head -n 1 | sed 's/^ *\([0-9]*\):.*/\1/')
    [ "$colours" -ge 16 ] && [ $((top * 100)) -le $((pixels * 90)) ] && break
    [ "$SECONDS" -lt "$deadline" ] || break
    nap 0.5
done
[ "$colours" -ge 16 ] || fail "the window shows $colours colours"
[ $((top * 100)) -le $((pixels * 90)) ] || fail "one colour covers $top of $pixels pixels"

xdotool type --delay 50 "$name"
xdotool key --clearmodifiers Return
# "quit" is clicked until the program ends, as a player clicks again when a click went to the card still closing:
# the program must be gone within the bound of a quit from the first click.
xdotool mousemove --window "$window" $((qx + qw / 2)) $((qy + qh / 2))
first_click=$SECONDS
while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt $((first_click + ILVANE_QUIT_SECONDS)) ]; do
    xdotool click 1
    nap 3
done
expect_clean_exit $((first_click + ILVANE_QUIT_SECONDS - SECONDS)) "the last click on quit"

"$check" --name "$name" || fail "pref.dat does not hold the profile"
echo "PASS: the window showed $colours colours, took a name and quit cleanly"
