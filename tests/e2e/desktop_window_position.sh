#!/bin/bash
# The real program started five times in a row on a desktop with a window manager, closed each time by the
# window manager: its client area opens at the same place every time (within 2 pixels), inside the screen, and the
# position it stores at exit is that client position. Then a position stored at the screen's corner.
# Usage: desktop_window_position.sh <ilvane-cafe> <e2e_play> <folder holding data.pak>
set -u

program=$(realpath "${1:?usage: desktop_window_position.sh <ilvane-cafe> <e2e_play> <data folder>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/desktop_session.sh"

start_desktop
cd "$scratch"
export ILVANE_LOG_DEBUG=1 # says when the content has loaded
settings="$XDG_CONFIG_HOME/Ostrel Games/Ilvane Cafe/registry.txt"
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
first=""
for run in 1 2 3 4 5; do
    start_program "$program" "Ilvane Cafe"
    wait_for_log "Resource Loading Time" # running, its first frames shown
    wait_placed
    read -r x y <<<"$(client_origin)"
    echo "start $run: client area at $x,$y"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + 800)) -le "$screen_w" ] && [ $((y + 600)) -le "$screen_h" ] ||
        fail "start $run: the window at $x,$y is not inside the $screen_w x $screen_h screen"
    if [ -z "$first" ]; then
        first="$x $y"
    else
        read -r fx fy <<<"$first"
        [ $((x - fx)) -le 2 ] && [ $((fx - x)) -le 2 ] && [ $((y - fy)) -le 2 ] && [ $((fy - y)) -le 2 ] ||
            fail "start $run: the window opened at $x,$y, the first start at $fx,$fy"
    fi
    close_program
    stored_x=$(sed -n 's/^value "PreferredX" dword \(-\?[0-9]*\)$/\1/p' "$settings")
    stored_y=$(sed -n 's/^value "PreferredY" dword \(-\?[0-9]*\)$/\1/p' "$settings")
    [ "$stored_x $stored_y" = "$x $y" ] || fail "start $run: the window was at $x,$y but $stored_x,$stored_y was stored"
done

# A position stored at the screen's very corner: the client moves down and right just enough for the window
# manager's frame, title bar included, to stay on the screen.
sed -i 's/^value "PreferredX" dword .*$/value "PreferredX" dword 0/; s/^value "PreferredY" dword .*$/value "PreferredY" dword 0/' \
    "$settings"
start_program "$program" "Ilvane Cafe"
wait_for_log "Resource Loading Time"
wait_placed
read -r x y <<<"$(client_origin)"
read -r left _ top _ <<<"$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')"
echo "stored 0,0: client area at $x,$y, frame extents left $left top $top"
[ "$top" -gt 0 ] || fail "the window manager reported no title bar ($top)"
[ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] ||
    fail "stored 0,0: the frame starts at $((x - left)),$((y - top)), off the screen"
close_program
echo "PASS: five starts opened the window at $first; a corner position keeps the title bar on the screen"
