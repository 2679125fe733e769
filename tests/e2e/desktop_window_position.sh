#!/bin/bash
# The real program started five times in a row on a desktop with a window manager, closed each time by the
# window manager: its client area opens at the same place every time (within 2 pixels), inside the screen, and the
# position it stores at exit is that client position.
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
echo "PASS: five starts opened the window at $first"
