# Sourced by the end-to-end scripts: a private X server for one program, with the program's settings, data and lock
# folders in a scratch folder that is removed on exit. Scripts call start_in_xvfb and then act on $window.
# Exit code 77 tells CTest the test was skipped; that happens only when Xvfb is missing.
set -u

readonly kSkip=77

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed, so the program cannot be shown"
    exit $kSkip
fi

# require_tools TOOL...: fails the test when one is missing.
require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
    done
}

scratch=$(mktemp -d)
app_pid=""
xvfb_pid=""
window=""
screen_size="" # "width height" of the X server's screen, once it takes clients
cleanup() {
    trap '' USR1
    [ -n "${watchdog_pid:-}" ] && kill "$watchdog_pid" 2>/dev/null
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ -s "$scratch/program.log" ]; then
        echo "--- program output ---"
        tail -n 40 "$scratch/program.log"
    fi
    exit 1
}

# What a player waits for is bounded by what a player accepts, in seconds of wall time from the action to the
# program's answer: ILVANE_MODE_SECONDS for a change of screen mode with its first frame, ILVANE_QUIT_SECONDS for a
# clean exit after Alt+F4 or "quit", ILVANE_SIGTERM_SECONDS after SIGTERM, ILVANE_CLICK_SECONDS for a click's answer
# on screen. CTest sets them (tests/e2e/CMakeLists.txt), scaled for the sanitizer builds; the other waits (the
# server, the program's start, the test's own tools) are guards against a hang.
for bound in ILVANE_MODE_SECONDS ILVANE_QUIT_SECONDS ILVANE_SIGTERM_SECONDS ILVANE_CLICK_SECONDS; do
    [[ ${!bound:-} =~ ^[0-9]+$ ]] || fail "$bound is not set: run the test through ctest, or set it by hand"
done

# Waits are bounded in seconds of wall time, not in polls: on a loaded machine one poll (a screenshot, a search of
# the windows) can take seconds. deadline_in SECONDS prints the time at which a wait that starts now gives up.
deadline_in() {
    echo $((SECONDS + $1))
}

# nap SECONDS: the pause between two polls, without a process of its own: a read that times out on a pipe that
# nobody writes to. A test polls hundreds of times, and each process started costs the machine tens of
# milliseconds of processor (more under load), several times what the poll itself does.
mkfifo "$scratch/nap.fifo"
exec {nap_fd}<>"$scratch/nap.fifo"
nap() {
    read -r -t "$1" -u "$nap_fd" _ || :
}

# A test still running after $ILVANE_TEST_SECONDS (CTest sets it a little inside the test's timeout) fails with its
# own message, instead of being killed by CTest without one.
watchdog_pid=""
if [ -n "${ILVANE_TEST_SECONDS:-}" ]; then
    trap 'fail "the test ran out of its $ILVANE_TEST_SECONDS s"' USR1
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep "$ILVANE_TEST_SECONDS" &
        nap=$!
        wait "$nap" && kill -USR1 $$
    ) >/dev/null 2>&1 &
    watchdog_pid=$!
fi

export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy # no sound device is needed to show a window
# In a sanitizer build, leaks inside the system's display libraries are not the program's.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The leak check at exit stops every thread of the process to scan its memory; the OpenGL driver's own threads (its
# rasterizer's workers, its shader cache's writer), torn down by the driver meanwhile, crashed the checker now and
# then ("Tracer caught signal 11"). Told to use no worker threads and no shader cache, the software GL driver starts
# none, so the program on X is leak-checked like everything else.
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true

# start_xvfb: starts the server (it picks a free display number and writes it to a pipe) and waits until it takes
# clients; sets $DISPLAY. The screen is 1280 x 1024 (5:4); $ILVANE_XVFB_SCREEN (WxHxDEPTH) tries another by hand.
# -noreset: by default the server resets when its last client leaves, and turns away whoever connects meanwhile;
# the readiness check below is such a last client, and the window manager started right after it was refused.
start_xvfb() {
    local display=""
    mkfifo "$scratch/display.fifo"
    Xvfb -displayfd 3 -screen 0 "${ILVANE_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$scratch/display.fifo" 2>"$scratch/xvfb.log" &
    xvfb_pid=$!
    if ! read -r -t 20 display <"$scratch/display.fifo" || [ -z "$display" ]; then
        cat "$scratch/xvfb.log"
        fail "the X server did not start"
    fi
    export DISPLAY=":$display"
    # The number comes once the server listens; a loaded machine may still turn the first client away.
    local ready=no deadline
    deadline=$(deadline_in 20)
    while [ "$SECONDS" -lt "$deadline" ]; do
        screen_size=$(xdotool getdisplaygeometry 2>/dev/null) && { ready=yes; break; }
        nap 0.1
    done
    [ "$ready" = yes ] || fail "the X server on $DISPLAY takes no clients"
}

# start_program PROGRAM WINDOW-TITLE [ARGUMENT...]: starts the program on the server and waits for its visible
# window; sets $app_pid and $window. The program's output goes to $scratch/program.log, which log_has reads.
start_program() {
    local program=$1 title=$2
    follow_program_log
    "$program" "${@:3}" >>"$scratch/program.log" 2>&1 &
    app_pid=$!
    wait_for_window "$title"
}

# follow_program_log: $scratch/program.log starts empty for a program about to start; $program_log holds what it
# wrote so far once read_program_log has read the rest. The log is read as it grows, from where the last read
# ended, without a process for each look; read_program_log and log_has run in the test's shell, not in a subshell
# (a subshell's read would take the text from the shell's).
program_log=""
log_fd=""
follow_program_log() {
    [ -n "$log_fd" ] && exec {log_fd}<&-
    : >"$scratch/program.log"
    exec {log_fd}<"$scratch/program.log"
    program_log=""
}
read_program_log() {
    local chunk
    # A read stops at a NUL byte or at the end; at the end it leaves what it found in chunk and fails.
    while IFS= read -r -d '' -u "$log_fd" chunk; do
        program_log+=$chunk
    done
    program_log+=$chunk
}
# log_has TEXT: the program's output so far holds the text.
log_has() {
    read_program_log
    [[ $program_log == *"$1"* ]]
}

# wait_for_window WINDOW-TITLE [DEADLINE]: waits for the visible window of the program $app_pid, until the time
# DEADLINE of $SECONDS (two minutes from now unless given); sets $window.
wait_for_window() {
    local title=$1
    # SDL may replace the X window of a shown window once when the first frame makes its renderer, and a search
    # that meets the old window as it goes fails with an X error: the window counts once two searches a moment
    # apart find the same one.
    # A sanitizer build on a loaded machine takes tens of seconds to start and make its window.
    local found="" seen="" deadline=${2:-$(deadline_in 120)}
    window=""
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared"
        found=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)
        found=${found%%$'\n'*}
        if [ -n "$found" ] && [ "$found" = "$seen" ] && xdotool getwindowgeometry "$found" >/dev/null 2>&1; then
            window=$found
            return
        fi
        seen=$found
        nap 0.2
    done
    fail "no window named \"$title\" appeared"
}

# expect_clean_exit SECONDS WHAT: waits for the program $app_pid to end after WHAT (a quit the test asked for just
# before); it must end within SECONDS ($ILVANE_QUIT_SECONDS or $ILVANE_SIGTERM_SECONDS) and with status 0.
expect_clean_exit() {
    local seconds=$1 what=$2 status deadline started=$SECONDS
    deadline=$(deadline_in "$seconds")
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$app_pid" 2>/dev/null || break
        nap 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program was still running $seconds s after $what"
    echo "the program ended $((SECONDS - started)) s after $what (at most $seconds s)"
    wait "$app_pid"
    status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}

# skip_splash: keys skip the splash's pictures (it would also end by itself) until the program says the menus took
# over (a debug line: the test runs with ILVANE_LOG_DEBUG=1). A key is sent every two seconds, as a person waiting
# would press again; a key that reaches the menu instead does nothing there.
skip_splash() {
    local deadline
    deadline=$(deadline_in 60)
    xdotool windowactivate --sync "$window" 2>/dev/null
    while [ "$SECONDS" -lt "$deadline" ]; do
        log_has "splash: done" && return
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the splash"
        xdotool key --clearmodifiers Escape
        nap 2
    done
    fail "the splash never ended"
}

# start_in_xvfb PROGRAM WINDOW-TITLE [ARGUMENT...]: the server, then the program; sets $app_pid and $window.
start_in_xvfb() {
    start_xvfb
    start_program "$@"
}
