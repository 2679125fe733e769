# Sourced after xvfb_session.sh by the tests that run the program on a desktop: a window manager (openbox) on the
# private X server, and the window's state as the window manager and the program report it. Every wait is for a
# state, bounded so that a hang fails instead of blocking; none is a fixed pause alone.
require_tools openbox wmctrl xprop xwininfo xdotool import convert identify

readonly kLogical="800 600" # the program's logical screen

# start_desktop: the server and its window manager, once the manager has announced itself. A manager that ends
# at once is started again, twice at most.
start_desktop() {
    start_xvfb
    export XDG_CACHE_HOME="$scratch/cache"
    mkdir -p "$XDG_CACHE_HOME"
    local attempt wm_pid deadline
    for attempt in 1 2 3; do
        openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
        wm_pid=$!
        deadline=$(deadline_in 30)
        while [ "$SECONDS" -lt "$deadline" ]; do
            wmctrl -m >/dev/null 2>&1 && return
            kill -0 "$wm_pid" 2>/dev/null || break
            nap 0.1
        done
        kill -0 "$wm_pid" 2>/dev/null && fail "the window manager runs but never announced itself"
        echo "the window manager ended at start (attempt $attempt, display $DISPLAY):"
        cat "$scratch/openbox.log"
    done
    fail "the window manager did not come up"
}

# wait_for_log TEXT [SECONDS]: waits until the program's output holds the text.
wait_for_log() {
    local text=$1 deadline
    deadline=$(deadline_in "${2:-60}")
    while [ "$SECONDS" -lt "$deadline" ]; do
        log_has "$text" && return
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for \"$text\""
        nap 0.1
    done
    fail "the program never said \"$text\""
}

# client_origin [WINDOW]: "x y" of the client area on the screen.
client_origin() {
    local info x="" y=""
    info=$(xwininfo -id "${1:-$window}" 2>/dev/null)
    [[ $info =~ Absolute\ upper-left\ X:\ *(-?[0-9]+) ]] && x=${BASH_REMATCH[1]}
    [[ $info =~ Absolute\ upper-left\ Y:\ *(-?[0-9]+) ]] && y=${BASH_REMATCH[1]}
    echo "$x $y"
}

# client_size [WINDOW]: "width height".
client_size() {
    local info w="" h=""
    info=$(xwininfo -id "${1:-$window}" 2>/dev/null)
    [[ $info =~ Width:\ *([0-9]+) ]] && w=${BASH_REMATCH[1]}
    [[ $info =~ Height:\ *([0-9]+) ]] && h=${BASH_REMATCH[1]}
    echo "$w $h"
}

# The X server's screen keeps its size ($screen_size, read when it came up).
is_full_screen() {
    [[ $(xprop -id "${1:-$window}" _NET_WM_STATE 2>/dev/null) == *_NET_WM_STATE_FULLSCREEN* ]] &&
        [ "$(client_size "${1:-$window}")" = "$screen_size" ]
}

# wait_placed: the window manager has framed the window and it stands still: the same origin for three seconds and
# three looks in a row. The program moves the window back to its place as it shows it, and the manager's answer to
# that move may come a moment after the window became visible: an origin seen twice a moment apart can still be the
# manager's.
wait_placed() {
    local last="" now="" since=0 looks=0 deadline
    deadline=$(deadline_in 60)
    while [ "$SECONDS" -lt "$deadline" ]; do
        if [[ $(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]]; then
            now=$(client_origin)
            if [ -n "$now" ] && [ "$now" = "$last" ]; then
                looks=$((looks + 1))
                [ "$looks" -ge 3 ] && [ $((SECONDS - since)) -ge 3 ] && return
            else
                last=$now since=$SECONDS looks=1
            fi
        fi
        nap 0.3
    done
    fail "the window was never placed by the window manager (last seen at ${last:-nowhere})"
}

# wait_mode full|window [WINDOW-TITLE]: called right after a change of screen mode was asked for: the program makes
# a new window; waits for it in that state, within $ILVANE_MODE_SECONDS, and then for the window manager to place a
# window. Sets $mode_deadline, by which the first frame in the new mode is due as well (expect_shown).
wait_mode() {
    local mode=$1 title=${2:-Ilvane Cafe} started=$SECONDS
    mode_deadline=$(deadline_in "$ILVANE_MODE_SECONDS")
    while :; do
        wait_for_window "$title" "$mode_deadline"
        if [ "$mode" = full ]; then
            is_full_screen && break
        elif ! is_full_screen && [ "$(client_size)" = "800 600" ]; then
            break
        fi
        [ "$SECONDS" -lt "$mode_deadline" ] || fail "the program did not come to $mode mode in $ILVANE_MODE_SECONDS s"
        nap 0.2
    done
    echo "$mode mode $((SECONDS - started)) s after the change (at most $ILVANE_MODE_SECONDS s)"
    [ "$mode" = full ] || wait_placed
}

# set_up_count: how many times the display was set up so far (the lines of the debug log that say so); sets
# $count.
set_up_count() {
    local line
    count=0
    read_program_log
    while IFS= read -r line; do
        [[ $line == *"Application requests"* ]] && count=$((count + 1))
    done <<<"$program_log"
}

# expect_set_ups N: the display has been set up N times, and stays so while the window manager answers (the
# count is looked at again three seconds after it was reached: the log only grows, so a set-up meanwhile shows).
expect_set_ups() {
    local expected=$1 count=0 deadline
    deadline=$(deadline_in 30)
    while [ "$SECONDS" -lt "$deadline" ]; do
        set_up_count
        [ "$count" -ge "$expected" ] && break
        nap 0.1
    done
    [ "$count" -eq "$expected" ] || fail "the display was set up $count times, not $expected"
    nap 3
    set_up_count
    [ "$count" -eq "$expected" ] || fail "the display was set up $count times, not $expected"
}

# check_picture FILE WHAT: the picture shows the game: at least 16 colours, none on more than 90 % of it.
check_picture() {
    local file=$1 what=$2
    local colours pixels top width height
    colours=$(convert "$file" -format '%k' info:)
    read -r width height <<<"$(identify -format '%w %h' "$file")"
    pixels=$((width * height))
    top=$(convert "$file" -format %c histogram:info:- | sort -rn | head -n 1 | sed 's/^ *\([0-9]*\):.*/\1/')
    [ "$colours" -ge 16 ] || fail "$what shows $colours colours"
    [ $((top * 100)) -le $((pixels * 90)) ] || fail "$what: one colour covers $top of $pixels pixels"
}

# expect_shown root|window FILE CHECK WHAT: after wait_mode, screenshots (of the whole screen, or of the window) until
# CHECK FILE WHAT passes on one: the first frame in the new mode may still be on its way. A screenshot taken by
# $mode_deadline counts, however long the check over it takes. Then fails with the check's own words.
expect_shown() {
    local source=$1 file=$2 check=$3 what=$4 target taken
    while :; do
        target=root
        [ "$source" = window ] && target=$window
        taken=$SECONDS
        import -window "$target" "$file" 2>/dev/null && ("$check" "$file" "$what") >"$scratch/check.out" 2>&1 && return
        [ "$taken" -lt "$mode_deadline" ] || break
        nap 0.5
    done
    [ -s "$file" ] || fail "no screenshot of the $source"
    fail "$(sed -n 's/^FAIL: //p' "$scratch/check.out" | head -n 1)"
}

# picture_rect SW SH: "x y w h" of the logical screen shown full screen on a screen of SW x SH: the largest
# rectangle of its aspect that fits, centred (sizes rounded down, an odd pixel left to the bar after it).
picture_rect() {
    local lw lh
    read -r lw lh <<<"$kLogical"
    awk -v sw="$1" -v sh="$2" -v lw="$lw" -v lh="$lh" 'BEGIN {
        if (sw * lh > sh * lw) { w = int(lw * sh / lh); h = sh } else { w = sw; h = int(lh * sw / lw) }
        printf "%d %d %d %d\n", int((sw - w) / 2), int((sh - h) / 2), w, h }'
}

# crop_max FILE W H X Y: the brightest channel value in that part of the picture (0: all of it black).
crop_max() {
    convert "$1" -crop "$2x$3+$4+$5" +repage -format '%[max]' info:
}

# check_full_screen FILE WHAT: a screenshot of the whole screen in full screen shows the game where it belongs:
# black bars exactly outside the picture's rectangle, the picture reaching each of its edges (no row or column at
# its border all black), and the game inside it (check_picture).
check_full_screen() {
    local file=$1 what=$2 sw sh px py pw ph
    read -r sw sh <<<"$(identify -format '%w %h' "$file")"
    read -r px py pw ph <<<"$(picture_rect "$sw" "$sh")"
    local bars=()
    [ "$py" -gt 0 ] && bars+=("$sw $py 0 0" "$sw $((sh - py - ph)) 0 $((py + ph))")
    [ "$px" -gt 0 ] && bars+=("$px $sh 0 0" "$((sw - px - pw)) $sh $((px + pw)) 0")
    local bar w h x y
    for bar in "${bars[@]}"; do
        read -r w h x y <<<"$bar"
        [ "$(crop_max "$file" "$w" "$h" "$x" "$y")" = 0 ] || fail "$what: the bar ${w}x${h}+$x+$y is not black"
    done
    for bar in "$pw 1 $px $py" "$pw 1 $px $((py + ph - 1))" "1 $ph $px $py" "1 $ph $((px + pw - 1)) $py"; do
        read -r w h x y <<<"$bar"
        [ "$(crop_max "$file" "$w" "$h" "$x" "$y")" != 0 ] ||
            fail "$what: the picture does not reach its edge ${w}x${h}+$x+$y (expected at ${pw}x${ph}+$px+$py)"
    done
    convert "$file" -crop "${pw}x${ph}+$px+$py" +repage "$scratch/picture.png"
    check_picture "$scratch/picture.png" "$what (the picture at ${pw}x${ph}+$px+$py)"
}

# screen_view: how the program shows its logical screen now, as "x y w h" of the logical screen's picture on the
# screen (full screen: scaled into the largest rectangle of its aspect, centred; a window: its client area).
screen_view() {
    local ox oy
    if is_full_screen; then
        picture_rect $screen_size
    else
        read -r ox oy <<<"$(client_origin)"
        echo "$ox $oy $kLogical"
    fi
}

# to_screen X Y [VIEW]: a point of the logical screen in screen pixels, as the program shows it now (or in the
# screen_view VIEW).
to_screen() {
    local x=$1 y=$2 view=${3:-} lw lh ox oy w h
    [ -n "$view" ] || view=$(screen_view)
    read -r lw lh <<<"$kLogical"
    read -r ox oy w h <<<"$view"
    echo $((ox + x * w / lw)) $((oy + y * h / lh))
}

# region_shot X Y W H FILE [VIEW]: the part of the screen that shows that logical rectangle (in the screen_view VIEW,
# which a series of shots reads once: each look at the window is a process or more).
region_shot() {
    local x=$1 y=$2 w=$3 h=$4 file=$5 view=${6:-} x0 y0 x1 y1
    [ -n "$view" ] || view=$(screen_view)
    read -r x0 y0 <<<"$(to_screen "$x" "$y" "$view")"
    read -r x1 y1 <<<"$(to_screen $((x + w)) $((y + h)) "$view")"
    import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$file" 2>/dev/null
}

# mark_region X Y W H, then wait_region_changes X Y W H: right after a click, the logical rectangle shows something
# else than it did when marked, in a screenshot taken within $ILVANE_CLICK_SECONDS, and then stops changing (the
# same twice in a row; an animation that it starts is given 30 s). False when it showed no change in time.
mark_region() {
    marked_view=$(screen_view) # read before the click, so that the first look after it is a screenshot alone
    region_shot "$@" "$scratch/region_before.png" "$marked_view"
}
wait_region_changes() {
    local previous="" deadline taken started=$SECONDS changed=no
    deadline=$(deadline_in "$ILVANE_CLICK_SECONDS")
    while :; do
        taken=$SECONDS
        region_shot "$1" "$2" "$3" "$4" "$scratch/region_now.png" "$marked_view"
        if ! cmp -s "$scratch/region_now.png" "$scratch/region_before.png"; then
            if [ "$changed" = no ]; then
                echo "a click answered $((taken - started)) s after it (at most $ILVANE_CLICK_SECONDS s)"
                changed=yes deadline=$(deadline_in 30)
            fi
            [ -n "$previous" ] && cmp -s "$scratch/region_now.png" "$previous" && return 0
            cp "$scratch/region_now.png" "$scratch/region_last.png"
            previous="$scratch/region_last.png"
        else
            previous=""
        fi
        if [ "$taken" -ge "$deadline" ]; then
            [ "$changed" = yes ] && echo "the change went on for 30 s"
            return 1
        fi
        nap 0.3
    done
}

# wait_region_settles X Y W H: the logical rectangle shows the same picture, not a uniform one, twice in a row.
wait_region_settles() {
    local previous="" deadline
    deadline=$(deadline_in 30)
    while [ "$SECONDS" -lt "$deadline" ]; do
        region_shot "$@" "$scratch/region_now.png"
        # A shot the same as the last one kept is, as that was, not uniform.
        [ -n "$previous" ] && cmp -s "$scratch/region_now.png" "$previous" && return
        if [ "$(convert "$scratch/region_now.png" -format '%k' info:)" -gt 1 ]; then
            cp "$scratch/region_now.png" "$scratch/region_last.png"
            previous="$scratch/region_last.png"
        fi
        nap 0.3
    done
    fail "the screen never settled at $*"
}

# click_until_changes X Y RX RY RW RH: clicks the logical point; the logical rectangle R must change in answer
# (wait_region_changes).
click_until_changes() {
    local x=$1 y=$2
    shift 2
    mark_region "$@"
    click_logical "$x" "$y"
    wait_region_changes "$@" || fail "a click at $x,$y changed nothing at $* in $ILVANE_CLICK_SECONDS s"
}

# click_logical X Y: a click where the program shows that point of its logical screen.
click_logical() {
    local px py
    read -r px py <<<"$(to_screen "$1" "$2")"
    xdotool mousemove "$px" "$py"
    xdotool click 1
}

# bounds_of PATH: "x y w h" of a control of the built interface, from e2e_play (own user folders).
bounds_of() {
    local path=$1 out bx by bw bh
    mkdir -p "$scratch/bounds/data" "$scratch/bounds/config"
    out=$(XDG_DATA_HOME="$scratch/bounds/data" XDG_CONFIG_HOME="$scratch/bounds/config" \
        "$play" --data "$data" --bounds "$path" 2>"$scratch/bounds.log" | tail -n 1)
    read -r bx by bw bh <<<"$out"
    [ -n "${bh:-}" ] && [ "$bw" -gt 0 ] && [ "$bh" -gt 0 ] || { cat "$scratch/bounds.log"; fail "no bounds for $path"; }
    echo "$out"
}

# make_profile NAME: a player of that name in the program's user folders, made by e2e_play, so that the program
# starts into the main menu.
make_profile() {
    (cd "$scratch" && "$play" --data "$data" --name "$1" >"$scratch/profile.log" 2>&1) ||
        { cat "$scratch/profile.log"; fail "no player could be made"; }
}

# close_program: the window manager closes the window; the program must end with status 0.
close_program() {
    wmctrl -i -c "$window"
    expect_clean_exit "$ILVANE_QUIT_SECONDS" "its window was closed"
}
