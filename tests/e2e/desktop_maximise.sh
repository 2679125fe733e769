#!/bin/bash
# The display pattern program (2-D) in a window that offers maximising, on a desktop with a window manager:
# maximised by the window manager it goes to full screen with one display set-up, and the whole screen shows its
# pattern scaled into the largest 4:3 rectangle with black bars above and below (the screen is 5:4); Alt+Enter
# brings the window back where it was, with one set-up more.
# Usage: desktop_maximise.sh <display_pattern_app>
set -u

program=$(realpath "${1:?usage: desktop_maximise.sh <display_pattern_app>}")
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/desktop_session.sh"

start_desktop
cd "$scratch"
export ILVANE_LOG_DEBUG=1 # the display says each time it is set up
start_program "$program" "Ilvane Display Pattern" maximise
wait_placed
origin=$(client_origin)
expect_set_ups 1

wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wait_mode full "Ilvane Display Pattern"

# The pattern's quadrants, centre and the bars, at 1280 x 1024: the picture is 1280 x 960 from y = 32.
points=(320,272 960,272 320,752 960,752 640,512 640,10 640,1013)
expected="255,0,0 0,255,0 0,0,255 255,255,255 255,255,0 0,0,0 0,0,0"
format=""
for p in "${points[@]}"; do
    x=${p%,*} y=${p#*,}
    format+="%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)] "
done
# The full-screen window's first frame is due with the change of mode: a screenshot taken by then counts.
seen=""
while :; do
    taken=$SECONDS
    import -window root "$scratch/full.png" 2>/dev/null &&
        seen=$(timeout 20 convert "$scratch/full.png" -format "${format% }" info: 2>/dev/null)
    [ "$seen" = "$expected" ] || [ "$taken" -ge "$mode_deadline" ] && break
    nap 0.2
done
[ "$seen" = "$expected" ] || fail "full screen shows $seen at ${points[*]}, not $expected"
expect_set_ups 2

xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+Return
wait_mode window "Ilvane Display Pattern"
expect_set_ups 3
[ "$(client_origin)" = "$origin" ] || fail "the window came back at $(client_origin), not at $origin"
echo "PASS: maximised, the pattern filled the screen letterboxed after one set-up; the window came back at $origin"
