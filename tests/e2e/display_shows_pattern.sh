#!/bin/bash
# Starts the display pattern program in a private X server, takes a screenshot of its real window with
# ImageMagick's import and checks that the four quadrants and the centre square it draws are there: the picture
# went from the screen image through the display's present and the SDL texture to the X window.
# With "3d" the program comes up with automatic 3-D and draws through the 3-D device; the test checks that it did.
# Usage: display_shows_pattern.sh <path of display_pattern_app> [2d|3d]
set -u

program=${1:?usage: display_shows_pattern.sh <display_pattern_app> [2d|3d]}
mode=${2:-2d}
source "$(dirname "$0")/xvfb_session.sh"
require_tools xdotool import convert identify
start_in_xvfb "$program" "Ilvane Display Pattern" "$mode"
expected_3d=off
[ "$mode" = 3d ] && expected_3d=on
deadline=$(deadline_in 60)
while [ "$SECONDS" -lt "$deadline" ]; do
    log_has "3-D is" && break
    nap 0.1
done
grep -q "^3-D is $expected_3d\$" "$scratch/program.log" || fail "the program did not draw with 3-D $expected_3d"

# The probe points and the colours the pattern has there, "r,g,b" in 0..255.
points=(100,100 700,100 100,500 700,500 400,300 0,0 799,599)
expected="255,0,0 0,255,0 0,0,255 255,255,255 255,255,0 255,0,0 255,255,255"
# Every probe point's colour in one call, as the expected list above.
probes() {
    local format="" p x y
    for p in "${points[@]}"; do
        x=${p%,*} y=${p#*,}
        format+="%[fx:int(255*p{$x,$y}.r+0.5)],%[fx:int(255*p{$x,$y}.g+0.5)],%[fx:int(255*p{$x,$y}.b+0.5)] "
    done
    timeout 20 convert "$scratch/shot.png" -format "${format% }" info: 2>/dev/null
}

# The first frames may come a moment after the window, and SDL may replace the window once: look again, finding
# the window anew when a screenshot fails, for a while before giving up. The limit is in seconds and no single call
# may hang, so that a slow machine fails with the colours seen rather than by the test's timeout.
shown=no
seen=""
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early"
    if timeout 20 import -window "$window" "$scratch/shot.png" 2>/dev/null; then
        seen=$(probes)
        [ "$seen" = "$expected" ] && { shown=yes; break; }
    else
        window=$(xdotool search --onlyvisible --name "^Ilvane Display Pattern\$" 2>/dev/null | head -n 1)
    fi
    nap 0.2
done
if [ "$shown" != yes ]; then
    [ -f "$scratch/shot.png" ] || fail "no screenshot of the window could be taken"
    fail "the window does not show the pattern: at ${points[*]} it shows $seen, not $expected"
fi
size=$(identify -format '%wx%h' "$scratch/shot.png")
[ "$size" = "800x600" ] || fail "the screenshot is $size, not 800x600"

echo "PASS: a screenshot of the real window shows the pattern the program drew with 3-D $expected_3d"
