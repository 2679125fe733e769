#!/bin/bash
# The game on a desktop with a window manager (e2e_play watching its main menu, touching nothing, held on one
# drawing path as the options switch it), at the still main menu: whatever the desktop does to the window, the
# window shows the same picture afterwards, pixel for pixel, as before it. The picture is taken of the window (the
# pointer rests outside it, so no cursor belongs in it) once the menu stands still, and compared after: a move;
# Alt+Enter twice (full screen and back) and a move; a minimise, a restore and a move; another window laid over the
# left half of the game and taken away. Every wait is for a state, bounded in seconds.
# Usage: desktop_picture_kept.sh <e2e_play> <folder holding data.pak> 2d|3d
set -u

play=$(realpath "${1:?usage: desktop_picture_kept.sh <e2e_play> <data folder> 2d|3d}")
data=$(realpath "${2:?usage}")
path=${3:?usage}
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/desktop_session.sh"
require_tools compare display

case "$path" in
2d | 3d) ;;
*) fail "the drawing path is 2d or 3d, not $path" ;;
esac

start_desktop
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
# The pointer rests in the corner, outside the window wherever the test puts it (and in full screen on the bar).
rest_pointer() {
    xdotool mousemove $((screen_w - 1)) $((screen_h - 1))
}
rest_pointer
make_profile "Picture Tester"
cd "$scratch"
start_program "$play" "Ilvane Cafe" --data "$data" --watch 3000 --draw "$path"
wait_for_log "e2e: watching the main menu" 120
log_has "e2e: watching the main menu drawn in ${path%d}-D" ||
    fail "the program does not draw on the $path path"
wait_placed
rest_pointer

# window_shot FILE: the window's picture.
window_shot() {
    import -window "$window" "$1" 2>/dev/null
}
# differing A B: the number of pixels in which the two pictures differ (all of them when the sizes differ).
differing() {
    local out
    out=$(compare -metric AE "$1" "$2" null: 2>&1)
    echo "${out%%[!0-9]*}"
}

# The picture before: the same, and not uniform, five times in a row over two seconds.
before="$scratch/before.png"
same=0
deadline=$(deadline_in 60)
while [ "$SECONDS" -lt "$deadline" ]; do
    window_shot "$scratch/now.png"
    if [ -s "$before" ] && [ "$(differing "$scratch/now.png" "$before")" = 0 ]; then
        same=$((same + 1))
        [ "$same" -ge 5 ] && break
    else
        same=0
        cp "$scratch/now.png" "$before"
    fi
    nap 0.4
done
[ "$same" -ge 5 ] || fail "the main menu never stood still"
check_picture "$before" "the main menu"

# expect_picture WHAT: the window shows the picture before again, within 20 s.
expect_picture() {
    local what=$1 count="" deadline
    deadline=$(deadline_in 20)
    while [ "$SECONDS" -lt "$deadline" ]; do
        window_shot "$scratch/now.png"
        count=$(differing "$scratch/now.png" "$before")
        [ "$count" = 0 ] && { echo "same picture $what"; return; }
        nap 0.4
    done
    convert "$before" "$scratch/now.png" -compose difference -composite -threshold 0 -format '%@' info: \
        >"$scratch/where.txt" 2>/dev/null
    fail "$what the window's picture differs from the one before in $count pixels (within $(cat "$scratch/where.txt"))"
}

# move_window X Y: the window's client area goes to about (X, Y) and stands still there.
move_window() {
    local before_move deadline
    before_move=$(client_origin)
    wmctrl -i -r "$window" -e "0,$1,$2,-1,-1"
    deadline=$(deadline_in 10)
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(client_origin)" != "$before_move" ] && break
        nap 0.1
    done
    [ "$(client_origin)" != "$before_move" ] || fail "the window manager did not move the window to $1,$2"
    wait_placed
}

move_window 40 60
expect_picture "after a move:"

xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+Return
wait_mode full
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+Return
wait_mode window
rest_pointer
move_window 200 120
expect_picture "after Alt+Enter twice and a move:"

xdotool windowminimize --sync "$window" 2>/dev/null
deadline=$(deadline_in 10)
while [ "$SECONDS" -lt "$deadline" ]; do
    [[ $(xprop -id "$window" WM_STATE 2>/dev/null) == *"window state: Iconic"* ]] && break
    nap 0.1
done
[[ $(xprop -id "$window" WM_STATE 2>/dev/null) == *"window state: Iconic"* ]] ||
    fail "the window manager did not minimise the window"
wmctrl -i -a "$window"
deadline=$(deadline_in 10)
while [ "$SECONDS" -lt "$deadline" ]; do
    [[ $(xprop -id "$window" WM_STATE 2>/dev/null) == *"window state: Normal"* ]] && break
    nap 0.1
done
wait_placed
move_window 90 30
expect_picture "after a minimise, a restore and a move:"

# Another window over the left half of the game, then taken away.
read -r ox oy <<<"$(client_origin)"
convert -size 400x600 xc:'#3070d0' "$scratch/cover.png"
display -geometry "400x600+$ox+$oy" "$scratch/cover.png" >/dev/null 2>&1 &
cover_pid=$!
covered=no
deadline=$(deadline_in 30)
while [ "$SECONDS" -lt "$deadline" ]; do
    window_shot "$scratch/now.png"
    [ "$(differing "$scratch/now.png" "$before")" != 0 ] && { covered=yes; break; }
    nap 0.2
done
[ "$covered" = yes ] || fail "the other window never covered the game"
kill "$cover_pid" 2>/dev/null
wait "$cover_pid" 2>/dev/null
expect_picture "after another window over half of it went away:"

# The watch ends with the window closed by the window manager.
wmctrl -i -c "$window"
deadline=$(deadline_in "$ILVANE_QUIT_SECONDS")
while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$app_pid" 2>/dev/null || break
    nap 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program was still running $ILVANE_QUIT_SECONDS s after its window was closed"
app_pid=""
echo "PASS: the window's picture was kept whole through a move, full screen and back, a minimise and a cover ($path)"
