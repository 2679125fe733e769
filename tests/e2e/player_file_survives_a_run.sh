#!/bin/bash
# Prepares a player file with two profiles (the second current), its own record tables and the full-screen setting,
# starts ilvane-cafe in a private X server, closes it with Alt+F4 and checks that it still showed a window and that
# the file's profiles and record tables are byte for byte as they were.
# Usage: player_file_survives_a_run.sh <path of ilvane-cafe>
set -u

program=$(realpath "${1:?usage: player_file_survives_a_run.sh <ilvane-cafe>}")
source "$(dirname "$0")/xvfb_session.sh"
require_tools xdotool cmp

# The file is made in the shell, as printf escapes gathered in $bytes and printed once: no process for each field.
bytes=""
# le32 N: the four bytes of N, little-endian.
le32() {
    local n=$(($1 & 0xFFFFFFFF)) escapes
    printf -v escapes '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $(((n >> 8) & 255)) $(((n >> 16) & 255)) \
        $(((n >> 24) & 255))
    bytes+=$escapes
}
# name TEXT UNITS: the ASCII text as UTF-16LE, padded with zero units to UNITS units.
name() {
    local text=$1 units=$2 i unit
    for ((i = 0; i < ${#text}; i++)); do
        printf -v unit '\\x%02x\\x00' "'${text:i:1}"
        bytes+=$unit
    done
    for ((i = ${#text}; i < units; i++)); do
        bytes+='\x00\x00'
    done
}
# raw ESCAPES: bytes as printf escapes.
raw() {
    bytes+=$1
}
zeros() {
    local i
    for ((i = 0; i < $1; i++)); do
        bytes+='\x00'
    done
}

pref_folder="$XDG_DATA_HOME/Ostrel Games/Ilvane"
mkdir -p "$pref_folder"
prepared="$scratch/prepared.dat"
raw '\xc3\x65\xc5\xbb\x90\x46\xa6\x43\xb3\xd3\xfd\xdd\xae\x48\x89\xd9'
le32 13
le32 70
le32 40
raw '\x00\x00\x00\x00' # full screen, not muted
le32 1
le32 0
for table in Survivor Careerist; do
    for k in 1 2 3 4 5 6 7 8 9 10; do
        name "$table$k" 128
        le32 $((5000 - 300 * k))
    done
done
for player in Alma Bruno; do
    name "$player" 128
    le32 0
    raw '\x01\x00\x01'
    zeros 29
    le32 7
    for ((level = 0; level <= 59; level++)); do
        le32 $((level < 7 ? 100 * level : 0))
    done
    zeros 16
    raw '\x01\x01'
    zeros 58
    raw '\x01'
    zeros 299
done
printf "$bytes" >"$prepared"
[ "$(stat -c %s "$prepared")" -eq $((5240 + 2 * 912)) ] || fail "the prepared file has $(stat -c %s "$prepared") bytes"
cp "$prepared" "$pref_folder/pref.dat"

cd "$scratch"
start_in_xvfb "$program" "Ilvane Cafe"
xdotool windowfocus --sync "$window" || fail "the window did not take the focus"
xdotool key --clearmodifiers alt+F4
expect_clean_exit "$ILVANE_QUIT_SECONDS" "Alt+F4"

stored="$pref_folder/pref.dat"
[ -f "$stored" ] || fail "pref.dat is gone"
[ "$(stat -c %s "$stored")" -eq "$(stat -c %s "$prepared")" ] ||
    fail "pref.dat has $(stat -c %s "$stored") bytes, not $(stat -c %s "$prepared")"
# Byte 28 holds the shell's screen mode, which the run may have changed; everything from the profile index on
# must be as it was.
cmp <(tail -c +33 "$prepared") <(tail -c +33 "$stored") || fail "the record tables or the profiles changed"
cmp <(head -c 28 "$prepared") <(head -c 28 "$stored") || fail "the signature, version or volumes changed"

echo "PASS: the program ran in a window and left the player file's profiles and record tables as they were"
