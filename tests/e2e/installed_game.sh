#!/bin/bash
# The game installed as a desktop expects it: `cmake --install` into a scratch prefix that holds a space, run by an
# installer who cannot write the build folder (it writes nothing there but CMake's own install_manifest.txt), puts
# the program in bin, its data in share/ilvane-cafe, a desktop entry in share/applications that starts the installed
# program by its quoted path, and the icon at each size in share/icons/hicolor (transparent around its tile).
# Without its data.pak, the installed program names data.pak and each folder it looked in. Started by the entry's
# command, from another folder, under an X server, the installed program shows the splash: it found its data in the
# prefix.
# Usage: installed_game.sh <cmake> <build folder>
set -u

cmake=${1:?usage: installed_game.sh <cmake> <build folder>}
build=$(realpath "${2:?usage}")
source "$(dirname "$0")/xvfb_session.sh"
require_tools xdotool import convert identify

prefix="$scratch/prefix with space"
# The build folder as an installer sees it who may not write it: its folders read-only (root passes file modes, so
# it drops that power for the install). Only the folders the install could write into are changed, and only while
# it runs, since other tests read the same build.
writable=("$build" "$build/desktop")
while IFS= read -r folder; do writable+=("$folder"); done < <(find "$build/desktop" -mindepth 1 -type d)
trap 'chmod u+w "${writable[@]}"; cleanup' EXIT
chmod a-w "${writable[@]}"
as_installer=()
if [ "$(id -u)" -eq 0 ]; then
    require_tools setpriv
    as_installer=(setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search)
fi
touch "$scratch/before-install"
nap 1 # file times in whole seconds on some file systems
"${as_installer[@]}" "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1
status=$?
chmod u+w "${writable[@]}"
[ "$status" -eq 0 ] || { cat "$scratch/install.log"; fail "cmake --install from a build folder it cannot write failed"; }
# Files only: the folders are read-only to the installer, and other tests add entries below them meanwhile (their
# own scratch folders, ninja's records of the content builds they run in this folder).
written=$(find "$build" -maxdepth 1 -type f -newer "$scratch/before-install" ! -name install_manifest.txt \
    ! -name .ninja_log ! -name .ninja_deps
    find "$build/desktop" -type f -newer "$scratch/before-install")
[ -z "$written" ] || fail "the install wrote into the build folder: $written"

[ -x "$prefix/bin/ilvane-cafe" ] || fail "no program in $prefix/bin"
[ -s "$prefix/share/ilvane-cafe/data.pak" ] || fail "no data.pak in $prefix/share/ilvane-cafe"
entry="$prefix/share/applications/ilvane-cafe.desktop"
[ -f "$entry" ] || fail "no desktop entry in $prefix/share/applications"
grep -qx '\[Desktop Entry\]' "$entry" && grep -qx 'Type=Application' "$entry" && grep -qx 'Icon=ilvane-cafe' "$entry" &&
    grep -q '^Categories=.*Game;' "$entry" || fail "the desktop entry lacks its group, type, icon or category"
# Quoted as the Desktop Entry specification says, or the space would split the path.
command=$(sed -n 's/^Exec=//p' "$entry")
[ "$command" = "\"$prefix/bin/ilvane-cafe\"" ] ||
    fail "the desktop entry starts $command, not the installed program's quoted path"
command=${command#\"}
command=${command%\"}
for size in 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/ilvane-cafe.png"
    [ -f "$icon" ] || fail "no icon of $size pixels"
    [ "$(identify -format '%w %h' "$icon")" = "$size $size" ] || fail "the $size-pixel icon is $(identify "$icon")"
    [ "$(convert "$icon" -format '%[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a]' info:)" = "0 1" ] ||
        fail "the $size-pixel icon is not clear at its corner and opaque at its centre"
done

# Without its data, the installed program says what it looked for and where.
mv "$prefix/share/ilvane-cafe/data.pak" "$scratch/data.pak"
(cd "$scratch" && SDL_VIDEODRIVER=dummy timeout 60 "$command" >"$scratch/missing.log" 2>&1)
status=$?
mv "$scratch/data.pak" "$prefix/share/ilvane-cafe/data.pak"
[ "$status" -eq 1 ] || fail "without its data the installed program ended with status $status, not 1"
grep -qF "data.pak is in none of the folders looked in: $prefix/bin, $prefix/share/ilvane-cafe." "$scratch/missing.log" ||
    fail "without its data the program did not name data.pak and its folders: $(tail -n 5 "$scratch/missing.log")"

# The splash: its title card (a warm gradient) or the cafe sign after it (a night sky over a dark street), seen at
# the window's top corner and its bottom edge once faded in.
probe() {
    local format="" p x y
    for p in 10,10 400,596; do
        x=${p%,*} y=${p#*,}
        format+="%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)] "
    done
    convert "$scratch/shot.png" -format "${format% }" info: 2>/dev/null
}
near() { # near R G B R0 G0 B0: every channel within 16
    local d
    for d in $(($1 - $4)) $(($2 - $5)) $(($3 - $6)); do
        [ "${d#-}" -le 16 ] || return 1
    done
}
cd "$scratch"
start_xvfb
start_program "$command" "Ilvane Cafe"
seen=""
deadline=$((SECONDS + 120)) # a loaded machine fades the splash in slowly
while [ $SECONDS -lt $deadline ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the installed program ended"
    if timeout 20 import -window "$window" "$scratch/shot.png" 2>/dev/null; then
        seen=$(probe)
        read -r r g b r2 g2 b2 <<<"${seen:-0 0 0 0 0 0}"
        if { near "$r" "$g" "$b" 245 215 166 && near "$r2" "$g2" "$b2" 184 116 59; } ||
            { near "$r" "$g" "$b" 47 73 99 && near "$r2" "$g2" "$b2" 51 41 32; }; then
            echo "PASS: installed into $prefix; the installed program showed the splash ($seen)"
            exit 0
        fi
    else
        window=$(xdotool search --onlyvisible --name "^Ilvane Cafe\$" 2>/dev/null | head -n 1)
    fi
    nap 0.2
done
fail "the installed program never showed the splash (last seen at the probes: $seen)"
