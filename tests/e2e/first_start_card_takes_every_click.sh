#!/bin/bash
# The real program's first start under an X server, with fresh user folders: once the card that asks for the first
# name is on screen (its picture as e2e_play's first start shows it), "career" and "quit" beside it are clicked and
# nothing happens (the picture stays, the program runs); a name typed and Enter close the card, and then "quit" ends
# the program with the profile stored. The waits after a click give the program time to act on it; they are no
# timing check.
# Usage: first_start_card_takes_every_click.sh <ilvane-cafe> <e2e_play> <folder holding data.pak>
set -u

program=$(realpath "${1:?usage: first_start_card_takes_every_click.sh <ilvane-cafe> <e2e_play> <data folder>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
check="$(dirname "$play")/e2e_pref_check"
source "$(dirname "$0")/xvfb_session.sh"
require_tools xdotool import compare

name="First Player"

# bounds PATH: x y width height of the control, from the built interface description.
bounds() {
    mkdir -p "$scratch/bounds/data" "$scratch/bounds/config"
    local found
    found=$(XDG_DATA_HOME="$scratch/bounds/data" XDG_CONFIG_HOME="$scratch/bounds/config" \
        "$play" --data "$data" --bounds "$1" 2>"$scratch/bounds.log" | tail -n 1)
    read -r bx by bw bh <<<"$found"
    [ -n "${bh:-}" ] && [ "$bw" -gt 0 ] && [ "$bh" -gt 0 ] || { cat "$scratch/bounds.log"; fail "no bounds for $1: $found"; }
    echo "$((bx + bw / 2)) $((by + bh / 2))"
}
read -r careerX careerY <<<"$(bounds main_menu/main_menu_dlg/right_page/career)"
read -r quitX quitY <<<"$(bounds main_menu/main_menu_dlg/right_page/quit)"

click() {
    xdotool mousemove --window "$window" "$1" "$2"
    nap 0.3
    xdotool click 1
}

# The card as it shows before the first key, drawn by a headless first start (e2e_play saves it as name_card.png).
mkdir -p "$scratch/card/data" "$scratch/card/config"
(cd "$scratch/card" && XDG_DATA_HOME="$scratch/card/data" XDG_CONFIG_HOME="$scratch/card/config" \
    "$play" --data "$data" --name "Card Probe" --out "$scratch/card/out" >"$scratch/card.log" 2>&1) ||
    { cat "$scratch/card.log"; fail "e2e_play's first start failed"; }
[ -f "$scratch/card/out/name_card.png" ] || fail "e2e_play saved no picture of the name card"
read -r cardX cardY cardW cardH <<<"$(XDG_DATA_HOME="$scratch/card/data" XDG_CONFIG_HOME="$scratch/card/config" \
    "$play" --data "$data" --bounds main_menu/create_profile 2>/dev/null | tail -n 1)"
[ -n "${cardH:-}" ] && [ "$cardW" -gt 0 ] && [ "$cardH" -gt 0 ] || fail "no bounds for the name card"
convert "$scratch/card/out/name_card.png" -crop "${cardW}x${cardH}+${cardX}+${cardY}" +repage "$scratch/card.png" ||
    fail "the name card could not be cut out of e2e_play's picture"

# card_differs: the number of the card's pixels that the window shows otherwise (the name field's blinking cursor
# is a few of them).
card_differs() {
    import -window "$window" -crop "${cardW}x${cardH}+${cardX}+${cardY}" +repage "$scratch/card_now.png" 2>/dev/null ||
        { echo $((cardW * cardH)); return; }
    compare -metric AE -fuzz 5% "$scratch/card.png" "$scratch/card_now.png" null: 2>&1 | sed 's/[^0-9].*//'
}

cd "$scratch"
start_in_xvfb "$program" "Ilvane Cafe"
xdotool windowfocus --sync "$window" || fail "the window did not take the focus"
# The pointer rests in the window's corner, off the card; a key leaves the splash. Nothing is clicked until the card
# shows as it should.
xdotool mousemove --window "$window" 1 1
shown=no
deadline=$(deadline_in 120) # a key every half second at most, as a person waiting would press
while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the name card showed"
    differs=$(card_differs)
    if [ -n "$differs" ] && [ $((differs * 100)) -le $((cardW * cardH * 2)) ]; then
        shown=yes
        break
    fi
    xdotool key --clearmodifiers Escape
    nap 0.5
done
[ "$shown" = yes ] || fail "the name card never showed ($differs of $((cardW * cardH)) of its pixels differ)"

# The pointer rests beside the card first, so that the picture before the click is the one a hover would leave.
xdotool mousemove --window "$window" "$careerX" "$careerY"
nap 1
import -window "$window" "$scratch/before.png" 2>/dev/null || fail "no screenshot before the click"
click "$careerX" "$careerY"
nap 2
import -window "$window" "$scratch/after.png" 2>/dev/null || fail "no screenshot after the click"
pixels=$(convert "$scratch/before.png" -format '%[fx:w*h]' info:)
changed=$(compare -metric AE "$scratch/before.png" "$scratch/after.png" null: 2>&1 | sed 's/[^0-9].*//')
[ -n "$changed" ] || fail "the screenshots could not be compared"
# The text cursor of the name field blinks; a page turn to the career book changes most of the window.
[ $((changed * 100)) -le "$pixels" ] || fail "\"career\" beside the card changed $changed of $pixels pixels"

click "$quitX" "$quitY"
nap 2
kill -0 "$app_pid" 2>/dev/null || fail "\"quit\" beside the card ended the program"

xdotool type --delay 50 "$name"
xdotool key --clearmodifiers Return
nap 2
click "$quitX" "$quitY"
expect_clean_exit "$ILVANE_QUIT_SECONDS" "quit was clicked"

"$check" --name "$name" || fail "pref.dat does not hold the profile"
echo "PASS: the card held $changed changed pixels of $pixels and the quit beside it; the name was stored"
