#!/bin/bash
# The game on a desktop with a window manager, in a running level (career day 2, watched by e2e_play without
# playing), minimised and brought back.
#   minimise: minimised for 10 s, the HUD clock and every client's patience stay where they were; restored, the
#             day goes on from there.
#   second-copy: minimised, a second copy of the program is started: it exits with status 0, the first window
#             comes back, and the first copy goes on updating and drawing (its frames keep changing); minimised
#             once more, it stands still again.
# e2e_play prints "e2e: watch <ms> minimized <0|1> updates <n> progress <p> clock <frame> patience <name=value,...>"
# every 200 ms.
# Usage: desktop_minimised_level.sh <ilvane-cafe> <e2e_play> <folder holding data.pak> minimise|second-copy
set -u

program=$(realpath "${1:?usage: desktop_minimised_level.sh <ilvane-cafe> <e2e_play> <data folder> <case>}")
play=$(realpath "${2:?usage}")
data=$(realpath "${3:?usage}")
case_name=${4:?usage}
source "$(dirname "$0")/xvfb_session.sh"
source "$(dirname "$0")/desktop_session.sh"

start_desktop
cd "$scratch"
start_program "$play" "Ilvane Cafe" --data "$data" --open 2 --career 2 --watch 600

# read_watch: the watch lines so far in $watch (one a line, as "ms minimized updates progress clock patience") and
# their count in $watched; reads only what the program wrote since the last look, in the shell (not in a subshell,
# which would take the text from the shell's reads).
watch=""
watched=0
log_read=0
read_watch() {
    local pattern='^e2e: watch ([0-9]+) minimized ([01]) updates ([0-9]+) progress ([^ ]*) clock ([^ ]*) patience (.*)$'
    local text line
    read_program_log
    text=${program_log:log_read}
    text=${text%"${text##*$'\n'}"} # whole lines only
    log_read=$((log_read + ${#text}))
    while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        watch+="${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[5]} ${BASH_REMATCH[6]}"$'\n'
        watched=$((watched + 1))
    done <<<"${text%$'\n'}"
}
# watch_lines, watch_line N: the lines read so far (by wait_watch), all of them or the Nth.
watch_lines() {
    printf '%s' "$watch"
}
# wait_watch CONDITION WHAT: waits (up to 5 minutes: a sanitizer build on a loaded machine is slow to start) for a
# watch line after line $seen for which the awk condition holds ($1 ms, $2 minimized, $3 updates, $4 progress,
# $5 clock, $6 patience); $seen becomes its line number. The lines are looked at again only when new ones came (one
# every 200 ms).
seen=0
wait_watch() {
    local condition=$1 what=$2 line looked=-1 deadline
    deadline=$(deadline_in 300)
    while [ "$SECONDS" -lt "$deadline" ]; do
        read_watch
        if [ "$watched" -ne "$looked" ]; then
            looked=$watched
            line=$(printf '%s' "$watch" | awk -v seen="$seen" "NR > seen && ($condition) {print NR; exit}")
            if [ -n "$line" ]; then
                seen=$line
                return
            fi
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        nap 0.1
    done
    fail "no watch line showed $what"
}
watch_line() {
    local lines
    mapfile -t lines <<<"$watch"
    echo "${lines[$1 - 1]}"
}
iconic() {
    [[ $(xprop -id "$window" WM_STATE 2>/dev/null) == *"window state: Iconic"* ]]
}

wait_watch '$2 == 0' "the running level with guests"
wait_placed
xdotool windowminimize --sync "$window" 2>/dev/null
deadline=$(deadline_in 30)
while [ "$SECONDS" -lt "$deadline" ]; do
    iconic && break
    nap 0.1
done
iconic || fail "the window manager did not minimise the window"
wait_watch '$2 == 1' "the minimised state"
first_minimised=$seen

case "$case_name" in
minimise)
    frozen=$(watch_line "$first_minimised")
    read -r start_ms _ _ frozen_progress frozen_clock frozen_patience <<<"$frozen"
    wait_watch "\$2 == 0 || \$1 >= $start_ms + 10000" "10 s of minimised play"
    [ "$(watch_line "$seen" | cut -d' ' -f2)" = 1 ] || fail "the window came back by itself"
    wmctrl -i -a "$window"
    wait_watch '$2 == 0' "the restored state"
    restored=$seen
    # While minimised nothing moved: every line of it shows the level as it stood.
    watch_lines | awk -v first="$first_minimised" -v restored="$restored" -v p="$frozen_progress" \
        -v c="$frozen_clock" -v t="$frozen_patience" '
        NR >= first && NR < restored && ($4 != p || $5 != c || $6 != t) { print "  moved: " $0; bad = 1 }
        END { exit bad }' || fail "the level moved while minimised; it stood at: $frozen"
    minimised_ms=$(($(watch_line $((restored - 1)) | cut -d' ' -f1) - start_ms))
    [ "$minimised_ms" -ge 10000 ] || fail "minimised for only $minimised_ms ms"
    # The restore goes on from there: each guest has lost at most a few points since (a leak of the 10 s would be
    # tens of points), and the day goes on.
    after=$(watch_line "$restored")
    read -r _ _ _ _ after_clock after_patience <<<"$after"
    awk -v before="$frozen_patience" -v after="$after_patience" 'BEGIN {
        n = split(before, b, ","); for (i = 1; i <= n; i++) { split(b[i], kv, "="); was[kv[1]] = kv[2] }
        m = split(after, a, ","); for (i = 1; i <= m; i++) { split(a[i], kv, "=")
            if ((kv[1] in was) && (kv[2] > was[kv[1]] + 0.001 || was[kv[1]] - kv[2] > 3)) { print "  " kv[1]; bad = 1 } }
        exit bad }' || fail "after the restore the guests stood at $after_patience, minimised at $frozen_patience"
    [ "$after_clock" -ge "$frozen_clock" ] && [ "$after_clock" -le $((frozen_clock + 1)) ] ||
        fail "after the restore the clock showed frame $after_clock, minimised $frozen_clock"
    wait_watch "\$6 != \"$after_patience\"" "the day going on after the restore"
    echo "PASS: minimised for $minimised_ms ms the level stood at \"$frozen\" and went on from there"
    ;;
second-copy)
    (cd "$scratch" && timeout 60 "$program" >"$scratch/second.log" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || { cat "$scratch/second.log"; fail "the second copy exited with status $status"; }
    deadline=$(deadline_in 30)
    while [ "$SECONDS" -lt "$deadline" ]; do
        iconic || break
        nap 0.1
    done
    iconic && fail "the first window did not come back"
    wait_watch '$2 == 0' "the first copy restored"
    back=$(watch_line "$seen")
    # It updates: the level goes on (guests' patience changes) ...
    read -r _ _ back_updates _ _ back_patience <<<"$back"
    wait_watch "\$3 > $back_updates + 50 && \$6 != \"$back_patience\"" "the first copy updating"
    # ... and draws: its frames keep changing.
    import -window "$window" "$scratch/frame1.png" 2>/dev/null || fail "no screenshot of the first window"
    changed=no
    deadline=$(deadline_in 30)
    while [ "$SECONDS" -lt "$deadline" ]; do
        nap 0.2
        import -window "$window" "$scratch/frame2.png" 2>/dev/null || continue
        if [ "$(compare -metric AE "$scratch/frame1.png" "$scratch/frame2.png" null: 2>&1)" != 0 ]; then
            changed=yes
            break
        fi
    done
    [ "$changed" = yes ] || fail "the first window shows the same frame for 30 s"
    check_picture "$scratch/frame2.png" "the first window"
    # Brought back by the program itself, it is still minimised as any window: the level stands still again.
    xdotool windowminimize --sync "$window" 2>/dev/null
    wait_watch '$2 == 1' "the minimised state a second time"
    again=$seen
    wait_watch "\$1 >= $(watch_line "$again" | cut -d' ' -f1) + 2000" "2 s more"
    watch_lines | awk -v from="$again" -v to="$seen" -v t="$(watch_line "$again" | cut -d' ' -f6)" '
        NR >= from && NR <= to && ($2 != 1 || $6 != t) { print "  " $0; bad = 1 } END { exit bad }' ||
        fail "minimised a second time, the level went on"
    echo "PASS: the second copy exited with 0 and the first one came back updating and drawing"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
