#!/bin/bash
# One case of hostile content: a file of the built data changed (a size beyond any screen, every control or every
# picture of the largest size, a part repeated ten thousand times, a time beyond the day, a speed or a rate that
# stops the day, a place far off the scene, an animation file missing or damaged), packed into a mod.pak mounted
# over data.pak, and the first career day with its tutorial played through e2e_play. Checks: the process's peak
# memory stays below the stated figure, a warning (of the content, or of a refused picture) names the changed file
# and element, and the day either ends as it should, or the level is refused and the book says so, or, where the
# content leaves the game no way on, the warning told so (no stall in silence). Damaged files are named once per
# run; a budget names each item it refuses.
# Usage: hostile_content.sh <e2e_play> <ilvane-pak> <build folder holding data.pak and data/> <case> <output folder>
#        <peak memory limit in MB>
set -u

play=${1:?usage}
pak=${2:?usage}
build=${3:?usage}
case_name=${4:?usage}
out=${5:?usage}
limit_mb=${6:?usage}
play=$(realpath "$play")
pak=$(realpath "$pak")
build=$(realpath "$build")

[ -x /usr/bin/time ] || { echo "SKIP: /usr/bin/time is not installed"; exit 77; }

source "$(dirname "$0")/play_session.sh"
mkdir -p "$scratch/game" "$scratch/mod"
ln -s "$build/data.pak" "$scratch/game/data.pak"

fail() {
    echo "FAIL ($case_name): $*"
    echo "--- e2e_play output ---"
    tail -n 20 "$scratch/play.out" 2>/dev/null
    grep -v '^\[debug\]' "$scratch/play.err" 2>/dev/null | tail -n 20
    echo "(the bot's log and frames are in $out)"
    exit 1
}

# The built XML is UTF-16LE with a byte-order mark; the changes are made on its UTF-8 text.
to_utf8() { iconv -f UTF-16 -t UTF-8 "$build/data/$1"; }
from_utf8() {
    mkdir -p "$(dirname "$scratch/mod/$1")"
    {
        printf '\xff\xfe'
        iconv -f UTF-8 -t UTF-16LE
    } >"$scratch/mod/$1"
}
# Changes the first match of the pattern `from` (awk) into `to` on the first line holding `target` at or after the
# first line holding `anchor`.
change() {
    local file=$1 anchor=$2 target=$3 from=$4 to=$5
    to_utf8 "$file" | awk -v a="$anchor" -v t="$target" -v f="$from" -v r="$to" '
        !s && index($0, a) { s = 1 }
        s == 1 && index($0, t) { if (!sub(f, r)) { print "no match for " f > "/dev/stderr"; exit 3 } s = 2 }
        { print }
        END { if (s != 2) { print "no line holding " t > "/dev/stderr"; exit 3 } }' | from_utf8 "$file"
    [ "${PIPESTATUS[1]}" -eq 0 ] || fail "the built $file has no line to change"
}
# Repeats the first line holding `target` count times.
repeat_line() {
    local file=$1 target=$2 count=$3
    to_utf8 "$file" | awk -v t="$target" -v n="$count" '
        !done && index($0, t) { for (i = 1; i < n; ++i) print; done = 1 }
        { print }' | from_utf8 "$file"
}

# expect: "pass" the day must end as it should; "told" the run may fail, but only after the warning; "refused" the
# level is not loaded, the book says so, and the run ends.
expect=pass
case "$case_name" in
ui_name_hint_width)
    change cfg/ui.xml 'name="entername_hint"' 'name="entername_hint"' 'width="[0-9]+"' 'width="10000000"'
    warning='cfg\\ui.xml: .*entername_hint.*width="10000000" is outside 0 to 4096'
    ;;
ui_tutorial_hint_width)
    change cfg/ui.xml 'name="tutorial1"' 'type="tmtext"' 'width="[0-9]+"' 'width="2147483647"'
    warning='cfg\\ui.xml: .*tutorial1.*width="2147483647" is outside 0 to 4096'
    ;;
ui_every_control_largest)
    to_utf8 cfg/ui.xml | sed -E 's/ width="[0-9]+"/ width="4096"/g; s/ height="[0-9]+"/ height="4096"/g' |
        from_utf8 cfg/ui.xml
    warning='cfg\\ui.xml: .*passes the [0-9]+ pixels all controls may take'
    # Most controls are left empty: the run shows the budget holds, not that the screens still serve.
    expect=told
    only_once=no
    ;;
pictures_all_largest)
    # Every picture of the game replaced by one of the largest size a picture may have: a few kilobytes of zeros
    # each, some 64 MB decoded.
    command -v convert >/dev/null || { echo "SKIP: ImageMagick's convert is not installed"; exit 77; }
    convert -size 4096x4096 xc:black -depth 8 -type Grayscale "PNG8:$scratch/zeros.png" || fail "cannot make the picture"
    # A few processes for all of them (one for each would cost the machine more than the play).
    mapfile -t pictures < <(cd "$build/data" && find images -iname '*.png')
    [ "${#pictures[@]}" -gt 0 ] || fail "the built data holds no picture"
    (cd "$scratch/mod" && printf '%s\n' "${pictures[@]%/*}" | sort -u | xargs -d '\n' mkdir -p &&
        tee "${pictures[@]}" <"$scratch/zeros.png" >/dev/null) || fail "cannot lay the pictures out"
    area=image
    warning='images.*: 4096 x 4096 pixels would pass the [0-9]+ all pictures may hold together; refused'
    only_once=no
    ;;
archive_many_records)
    # A directory of empty records, more than any archive of the game holds: the archive is refused whole.
    mkdir -p "$scratch/mod/many"
    (cd "$scratch/mod/many" && seq -f 'e%.0f' 100000 | xargs touch) || fail "cannot make the records"
    area=pak
    warning='.*mod\.pak: more than [0-9]+ records, more than any archive holds'
    ;;
scene_part_repeated)
    repeat_line scenes/cafe1.xml '<part name="held_items"' 10000
    warning='scenes\\cafe1.xml: .*name="boss".*more than [0-9]+ parts'
    ;;
time_point_beyond_day)
    change cfg/l1.xml '<events_queue>' 'time="185"' 'time="185"' 'time="2147483647"'
    warning='cfg\\l1.xml: .*time_point.*outside any day'
    ;;
minigame_speed_negative)
    change cfg/l1.xml '<partparams' '<partparams' 'speed="[0-9]+"' 'speed="-99999"'
    warning='cfg\\l1.xml: .*partparams.*speed="-99999"'
    ;;
barista_tidiness_rate)
    change cfg/cfg.xml 'name="barista"' 'name="barista"' 'tidiness_down="[0-9.]+"' 'tidiness_down="2147483647"'
    warning='cfg\\cfg.xml: .*name="barista".*tidiness_down="2147483647" is outside .*; the value stays'
    ;;
walk_point_not_a_number)
    change scenes/cafe1.xml 'name="walk05"' 'name="walk05"' 'y="[0-9]+"' 'y="nan"'
    warning='scenes\\cafe1.xml: .*walk05.*y="nan" is not a number; the point is left out'
    expect=refused
    refused_by='scenes\\cafe1.xml'
    not_told='which does not exist'
    ;;
walk_point_far_off)
    change scenes/cafe1.xml 'name="walk05"' 'name="walk05"' 'y="[0-9]+"' 'y="1e30"'
    warning='scenes\\cafe1.xml: .*walk05.*y="1e30" is not a number; the point is left out'
    expect=refused
    refused_by='scenes\\cafe1.xml'
    not_told='which does not exist'
    ;;
boss_start_not_a_number)
    change scenes/cafe1.xml '<graph name="boss">' 'name="start"' 'x="[0-9]+"' 'x="nan"'
    warning='scenes\\cafe1.xml: .*<point name="start">.*x="nan" is not a number'
    expect=refused
    refused_by='scenes\\cafe1.xml'
    ;;
pick_point_far_off)
    change scenes/cafe1.xml '<point owner="boss"' '<point owner="boss"' 'offs_y="[0-9]+"' 'offs_y="-2147483648"'
    warning='scenes\\cafe1.xml: .*<point>.*offs_y="-2147483648" is outside .*; the pick point is left out'
    expect=refused
    refused_by='scenes\\cafe1.xml'
    ;;
pick_point_empty)
    change scenes/cafe1.xml '<point owner="boss"' '<point owner="boss"' 'offs_y="[0-9]+"' 'offs_y=""'
    warning='scenes\\cafe1.xml: .*<point>.*offs_y="" is not a number'
    expect=refused
    refused_by='scenes\\cafe1.xml'
    ;;
effect_endtime_beyond_day)
    change cfg/effect.xml 'name="menu_book_slide"' 'endtime=' 'endtime="[0-9.]+"' 'endtime="2147483647"'
    warning='cfg\\effect.xml: .*endtime'
    ;;
tutorial_order_renamed)
    change cfg/l1.xml '<events_queue>' '<param name="0110"' 'name=' 'nmae='
    warning='cfg\\l1.xml: .*time_point.*without an order'
    ;;
order_empty | order_beyond_products | order_unknown)
    declare -A order_text=([order_empty]="" [order_beyond_products]=2147483647 [order_unknown]=abc)
    order=${order_text[$case_name]}
    # A client after the tutorial's own: the tutorial waits for its clients, whatever they order.
    change cfg/l1.xml '<events_queue>' '<param name="0110"' 'name="0110"' "name=\"$order\""
    warning="cfg\\\\l1.xml: .*<param name=\"$order\">: order \"$order\" names no product of the level; left out"
    ;;
tutorial_first_order_unknown)
    # The tutorial's first client: the tutorial waits for it.
    change cfg/l1.xml '<events_queue>' '<param name="1000"' 'name="1000"' 'name="abc"'
    warning='cfg\\l1.xml: the tutorial.s first client orders nothing'
    expect=refused
    refused_by='cfg\\l1.xml'
    ;;
worker_product_beyond_products)
    change cfg/cfg.xml 'name="juicer"' 'name="juicer"' 'product="[0-9]+"' 'product="2147483647"'
    warning='cfg\\cfg.xml: worker "juicer": product="2147483647" names no product'
    expect=refused
    refused_by='cfg\\cfg.xml'
    ;;
animation_missing)
    change scenes/cafe1.xml 'name="boss" class="boss"' '<part name="boss"' 'name="boss"' 'name="boss_gone"'
    warning='anm\\boss_gone.anm: missing'
    ;;
animation_damaged)
    mkdir -p "$scratch/mod/anm"
    head -c 200 "$build/data/anm/checkmark.anm" >"$scratch/mod/anm/checkmark.anm"
    warning='anm\\checkmark.anm: '
    ;;
click_region_not_a_number)
    # The workplace of the first lesson: unclickable, the day would wait for it for good.
    change scenes/cafe1.xml 'name="table01"' 'name="table01"' 'rgn="70 96 ' 'rgn="70 9x6 '
    warning='scenes\\cafe1.xml: .*table01.*rgn: "9x6" \(number 2\) is not a number; the object cannot be clicked'
    expect=refused
    refused_by='scenes\\cafe1.xml'
    ;;
click_region_empty | click_region_one_point | click_region_no_area)
    # A region of numbers that is no region: as unclickable as a typo, and refused the same way.
    declare -A degenerate_rgn=([click_region_empty]='' [click_region_one_point]='370 96'
        [click_region_no_area]='0 0 0 0 0 0 0 0')
    declare -A degenerate_told=([click_region_empty]='rgn holds 0 points, and a region needs three'
        [click_region_one_point]='rgn holds 1 point, and a region needs three'
        [click_region_no_area]="rgn's 4 points lie on one line and enclose nothing")
    change scenes/cafe1.xml 'name="table01"' 'name="table01"' 'rgn="[^"]*"' "rgn=\"${degenerate_rgn[$case_name]}\""
    warning="scenes\\\\cafe1.xml: .*table01.*${degenerate_told[$case_name]}; the object cannot be clicked"
    expect=refused
    refused_by='scenes\\cafe1.xml'
    ;;
effect_zero_minigame_part | effect_zero_dialog_pop)
    # A timer of no time: the controls past its end (a part's rise, the name card's close) would never come.
    declare -A zero_effect=([effect_zero_minigame_part]=minigame_part [effect_zero_dialog_pop]=dialog_pop)
    declare -A zero_timer=([effect_zero_minigame_part]=show [effect_zero_dialog_pop]=hide)
    effect=${zero_effect[$case_name]}
    timer=${zero_timer[$case_name]}
    change cfg/effect.xml "name=\"$effect\"" "name=\"$timer\"" 'ftime="[0-9.]+"' 'ftime="0"'
    warning="cfg\\\\effect.xml: .*<effect name=\"$effect\">.*<timer name=\"$timer\">: ftime=\"0\" is outside 0.01 to 600; read as 0.01"
    # Told for each widget or item that makes the effect.
    only_once=no
    ;;
ui_tray_width_empty)
    # A mini-game part's button of no width: a part on it could not be clicked.
    change cfg/ui.xml 'name="tray07"' 'name="tray07"' 'width="[0-9]+"' 'width=""'
    warning='cfg\\ui.xml: minigame: "tray07" is 0 x [0-9]+, too small to click; it holds no part'
    ;;
font_body_one_byte)
    # The font of the name card, the briefing and the books, cut to one byte: it shows no letter.
    mkdir -p "$scratch/mod/fonts"
    printf 'x' >"$scratch/mod/fonts/core_body.txt"
    warning='cfg\\ui.xml: font "font_body": descriptor fonts\\core_body.txt shows no letter or digit; the system font .* stands in'
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
"$pak" "$scratch/game/mod.pak" "$scratch/mod" >/dev/null || fail "cannot pack the changed file"

# A day the content leaves no way to finish would hold the bot for its whole allowance of virtual time: once the
# warning is out (at the level's load), a minute of play shows all there is to see.
limit=()
[ "$expect" = pass ] || limit=(timeout 60)
(cd "$scratch" && /usr/bin/time -f '%M' -o "$scratch/peak" "${limit[@]}" "$play" --data "$scratch/game" \
    --name "Hostile" --out "$out" --career 1) >"$scratch/play.out" 2>"$scratch/play.err"
status=$?
peak_kb=$(tail -n 1 "$scratch/peak")
last=$(tail -n 1 "$scratch/play.out")
echo "$case_name: status $status, peak $((peak_kb / 1024)) MB; $last"
grep '^\[warning\] content:' "$scratch/play.err" | head -n 5

[ "$peak_kb" -lt $((limit_mb * 1024)) ] || fail "peak memory $((peak_kb / 1024)) MB, above $limit_mb MB"
told=$(grep -cE "^\[warning\] ${area:-content}: $warning" "$scratch/play.err")
[ "$told" -ge 1 ] || fail "no content warning matching: $warning"
[ "${only_once:-yes}" = no ] || [ "$told" -eq 1 ] || fail "the warning came $told times, not once"
if [ -n "${not_told:-}" ] && grep -qE "^\[warning\] content: .*$not_told" "$scratch/play.err"; then
    fail "told again as: $(grep -m 1 -E "$not_told" "$scratch/play.err")"
fi
if [ "$expect" = refused ]; then
    grep -qE "^\[warning\] content: ${refused_by:?} holds what level 1 \(cfg\\\\l1.xml\) cannot be played with; the level is not loaded" \
        "$scratch/play.err" || fail "the level was not refused naming ${refused_by}"
fi
if [ "$expect" = pass ]; then
    [ "$status" -eq 0 ] || fail "e2e_play exited with status $status"
    result=$(sed -n 's/.*career 1 money [0-9-]* result \([a-z]*\).*/\1/p' <<<"$last")
    [ "$result" = goal ] || [ "$result" = expert ] || fail "the first day ended with \"$result\", not passed"
fi
echo "PASS: $case_name"
