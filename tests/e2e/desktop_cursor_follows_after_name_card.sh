#!/bin/bash
# The real program's first start on a desktop: a name typed on the card with the pointer resting in the window
# beside it, and Enter. Afterwards the drawn cursor follows the pointer: the picture where the pointer rested loses
# the arrow when it moves on, the picture where it went loses it when the pointer leaves the window, and nothing of
# it stays where it rested. Every wait is for the picture to change, bounded for a loaded machine.
# Usage: desktop_cursor_follows_after_name_card.sh <ilvane-cafe> <e2e_play> <folder holding data.pak>
set -u

program=$(realpath "${1:?usage: desktop_cursor_follows_after_name_card.sh <ilvane-cafe> <e2e_play> <data folder>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/desktop_session.sh"

read -r kx ky kw kh <<<"$(bounds_of main_menu/create_profile)"
# Logical points on the book's bare paper, off every control: where the pointer rests while the name is typed
# (beside the card), and where it goes afterwards. The arrow's picture lies below and right of its tip, inside a
# square of this side.
rest=(740 520)
away=(330 520)
readonly kArrowSquare=36

# point_at X Y: the pointer to that logical point.
point_at() {
    local px py
    read -r px py <<<"$(to_screen "$1" "$2")"
    xdotool mousemove "$px" "$py"
}

start_desktop
xdotool mousemove 0 0
cd "$scratch"
export ILVANE_LOG_DEBUG=1 # the splash says when the menus took over
start_program "$program" "Ilvane Cafe"
wait_for_log "Resource Loading Time"
wait_placed
skip_splash
# The name card shows: its title strip settles (the name field's text cursor, lower down, blinks).
wait_region_settles "$kx" "$ky" "$kw" $((kh / 4))

xdotool windowactivate --sync "$window" 2>/dev/null
point_at "${rest[@]}"
mark_region "$kx" "$ky" "$kw" $((kh / 4))
xdotool type --delay 50 "Cursor Tester"
xdotool key --clearmodifiers Return
wait_region_changes "$kx" "$ky" "$kw" $((kh / 4)) || fail "the name card did not close on Enter"
wait_region_settles "${rest[@]}" $kArrowSquare $kArrowSquare

mark_region "${rest[@]}" $kArrowSquare $kArrowSquare
point_at "${away[@]}"
wait_region_changes "${rest[@]}" $kArrowSquare $kArrowSquare ||
    fail "the arrow stayed drawn where the pointer rested when the name was given"
region_shot "${rest[@]}" $kArrowSquare $kArrowSquare "$scratch/rest_bare.png"
wait_region_settles "${away[@]}" $kArrowSquare $kArrowSquare

mark_region "${away[@]}" $kArrowSquare $kArrowSquare
xdotool mousemove 0 0 # off the window, which the window manager placed away from the corner
wait_region_changes "${away[@]}" $kArrowSquare $kArrowSquare ||
    fail "the arrow stayed drawn in the window after the pointer left it"
region_shot "${rest[@]}" $kArrowSquare $kArrowSquare "$scratch/rest_left.png"
cmp -s "$scratch/rest_bare.png" "$scratch/rest_left.png" || fail "the picture where the pointer rested changed again"

close_program
echo "PASS: the drawn cursor followed the pointer after the name card and left with it"
