#!/bin/bash
# The real program on a desktop with a window manager: full screen by Alt+Enter and back, then by the options'
# check box and back (the second time clicked in full screen, where the picture is scaled). Each time a screenshot
# of the whole screen shows the game in its place (the largest 4:3 rectangle, centred, black bars beside it, the
# game's colours inside), the debug log shows exactly one display set-up for the change, however the window manager
# answers, and the window comes back with its client area where it was.
# Usage: desktop_full_screen.sh <ilvane-cafe> <e2e_play> <folder holding data.pak>
set -u

program=$(realpath "${1:?usage: desktop_full_screen.sh <ilvane-cafe> <e2e_play> <data folder>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/desktop_session.sh"

read -r sx sy sw sh <<<"$(bounds_of main_menu/main_menu_dlg/right_page/settings)"
read -r cx cy cw ch <<<"$(bounds_of options/fullscreen_checkbox)"
read -r ax ay aw ah <<<"$(bounds_of options/apply)"

start_desktop
# The pointer rests in a corner: Alt+Enter's Enter also reaches the screen, and must not press a button under it.
xdotool mousemove 0 0
make_profile "Desktop Tester"
cd "$scratch"
export ILVANE_LOG_DEBUG=1 # the display says each time it is set up
start_program "$program" "Ilvane Cafe"
wait_for_log "Resource Loading Time"
wait_placed
origin=$(client_origin)
expect_set_ups 1

# The splash leaves at a key, or by itself: the main menu shows once it has.
skip_splash
wait_region_settles "$sx" "$sy" "$sw" "$sh"

# Alt+Enter there and back.
xdotool key --clearmodifiers alt+Return
wait_mode full
expect_shown root "$scratch/full_alt_enter.png" check_full_screen "full screen after Alt+Enter"
expect_set_ups 2
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --clearmodifiers alt+Return
wait_mode window
expect_shown window "$scratch/window_again.png" check_picture "the window after full screen"
expect_set_ups 3
[ "$(client_origin)" = "$origin" ] || fail "the window came back at $(client_origin), not at $origin"

# The options' check box, in the window and then in full screen.
options_to_full_screen_and_back() {
    wait_region_settles "$sx" "$sy" "$sw" "$sh" # the main menu, after the last change
    click_until_changes $((sx + sw / 2)) $((sy + sh / 2)) "$cx" "$cy" "$cw" "$ch" # the options show their check box
    click_until_changes $((cx + cw / 2)) $((cy + ch / 2)) "$cx" "$cy" "$cw" "$ch" # ticked or cleared
    click_logical $((ax + aw / 2)) $((ay + ah / 2))
}
options_to_full_screen_and_back
wait_mode full
expect_shown root "$scratch/full_options.png" check_full_screen "full screen from the options"
expect_set_ups 4
options_to_full_screen_and_back
wait_mode window
expect_set_ups 5
[ "$(client_origin)" = "$origin" ] || fail "the window came back at $(client_origin), not at $origin"

close_program
echo "PASS: full screen and back by Alt+Enter and by the options, one display set-up each, window kept at $origin"
