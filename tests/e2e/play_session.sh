# Sourced by the scripts that play the program headless through e2e_play: user folders of their own in a scratch
# folder that is removed on exit, and the output folder $out made afresh.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
rm -rf "$out"
mkdir -p "$out"

# check_inputs FILE: the bot's inputs as e2e_play logged them (inputs.txt: "<game ms> click|key|char ...") came at a
# person's pace: no two, clicks and keys alike, closer than 400 ms of game time, and no tutorial note clicked less
# than 300 ms after it came on screen. Prints the first breach and returns 1.
check_inputs() {
    [ -s "$1" ] || { echo "no inputs were logged in $1"; return 1; }
    awk -v gap=400 -v reaction=300 '
        NR > 1 && $1 - last < gap {
            printf "two inputs %d ms apart: \"%s\", then \"%s\"\n", $1 - last, before, $0
            bad = 1
            exit
        }
        {
            for (i = 1; i < NF; ++i) {
                if ($i == "shown" && $(i + 1) < reaction) {
                    printf "a click on something shown for %d ms only: \"%s\"\n", $(i + 1), $0
                    bad = 1
                    exit
                }
            }
            last = $1
            before = $0
        }
        END { exit bad }' "$1"
}
