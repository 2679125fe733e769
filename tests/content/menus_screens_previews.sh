#!/usr/bin/env bash
# Draws the menu book's own screens as the engine builds them from the built data folder: the survival page with
# the park cafe chosen and the grand cafe locked, the record tables with the player's own rows marked, the settings
# with both volumes set, mute ticked and full screen under the pointer, every help spread, the escape menu, and both start-up pictures.
# usage: menus_screens_previews.sh PREVIEW_PROGRAM OUT_FOLDER
set -euo pipefail
preview=$1 out=$2
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The page turn's leaf and spine shade show only while a page turns.
turn=(--hide f_pages --hide f_cover)
# The menu's backdrop lies beneath the book screens; the escape menu and help in a level bring their own cover.
menu=(--under global_bkg --under menu_bg)

s=survival_dlg
"$preview" survival_menu "$out/survival_menu.png" "${menu[@]}" "${turn[@]}" \
    --hide $s/left_page/cafe1_photo --hide $s/left_page/cafe1_head --hide $s/left_page/cafe1_desc \
    --hide $s/left_page/cafe3_photo --hide $s/left_page/cafe3_head --hide $s/left_page/cafe3_desc \
    --hide $s/right_page/cafe1_text --hide $s/right_page/cafe3_text --hide $s/right_page/cafe2_button \
    --hide $s/right_page/cafe3_small_photo --disable $s/right_page/cafe3_button --over $s/right_page/cafe1_button \
    --over $s/right_page/play_button

# The player owns the first career row and the third survival row: every other name is disabled.
rows=()
for r in 0 1 2 3 4 5 6 7 8 9; do
    [ "$r" = 0 ] || rows+=(--disable "hiscores_dlg/left_page/line0$r")
    [ "$r" = 2 ] || rows+=(--disable "hiscores_dlg/right_page/line1$r")
done
"$preview" hiscores "$out/hiscores.png" "${menu[@]}" "${turn[@]}" "${rows[@]}" --over close

"$preview" options "$out/options.png" "${menu[@]}" --value sndvol_slider=70 --value musvol_slider=45 --value mute_checkbox=1 \
    --over fullscreen_checkbox --over apply

for n in 1 2 3; do
    hide=()
    for m in 1 2 3; do [ "$m" = "$n" ] || hide+=(--hide "page_$m"); done
    extra=()
    [ "$n" = 1 ] && extra+=(--disable prev_btn --over next_btn)
    [ "$n" = 3 ] && extra+=(--disable next_btn --over close)
    "$preview" help "$out/help_$n.png" "${turn[@]}" "${hide[@]}" "${extra[@]}"
done

"$preview" escape_menu "$out/escape_menu.png" "${turn[@]}" --over escape_dlg/right_page/resume

"$preview" splash "$out/splash_title.png" --hide chain_sign
"$preview" splash "$out/splash_sign.png" --hide title_card
