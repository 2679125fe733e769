#!/bin/bash
# An X message sent to a window that is gone, as SDL's wake-up of the program's event wait can be after a change of
# screen mode (gone_window_app): the program goes on; asked afterwards to show the gone window, it ends with status
# 1 and a message naming the error, though a thread of its own still waits (an end that ran the static destructors
# under that thread would never come).
# Usage: gone_window.sh <gone_window_app>
set -u

program=$(realpath "${1:?usage: gone_window.sh <gone_window_app>}")
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb

# run_app [ARGUMENT]: runs the program on the server to its end, two minutes at most (killed if it does not end on the
# SIGTERM then: the video library only notes one); sets $status and $output.
run_app() {
    output=$(timeout -k 10 120 "$program" "$@" 2>&1)
    status=$?
}

run_app
[ "$status" -eq 0 ] && [[ $output == *"went on"* ]] ||
    { echo "$output"; fail "the program did not go on past a message to a gone window (status $status)"; }

run_app map
[ "$status" -eq 1 ] && [[ $output == *"went on"* && $output == *BadWindow* ]] &&
    [[ $output != *"the error of the map passed"* ]] ||
    { echo "$output"; fail "an X error of another kind did not end the program (status $status)"; }
echo "PASS: a message to a gone window passed over, a map of it still ends the program"
