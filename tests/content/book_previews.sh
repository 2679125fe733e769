#!/usr/bin/env bash
# Draws the menu book's screens as the engine builds them from the built data folder, over the menu's backdrop:
# the main menu, the players' page with three players (Play under the pointer, Delete disabled), the new player's card, the career book with cafe 2 open
# (day 1 chosen, days 1-3 passed) and a comic page.
# usage: book_previews.sh PREVIEW_PROGRAM OUT_FOLDER
set -euo pipefail
preview=$1 out=$2
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
book=(--under global_bkg --under menu_bg --hide f_pages --hide f_cover)

"$preview" main_menu "$out/main_menu.png" "${book[@]}" --hide select_profile --hide create_profile \
    --hide profile_close --var profile_name=Anna
"$preview" main_menu "$out/main_menu_players.png" "${book[@]}" --hide main_menu_dlg --hide create_profile \
    --hide profile_open --var profile_name=Anna \
    --row select_profile/left_page/list=Marek --row 'select_profile/left_page/list=*Anna' \
    --row select_profile/left_page/list=Светлана \
    --texture select_profile/left_page/delete=book_small_button_disabled \
    --texture select_profile/left_page/select=book_button_over
"$preview" main_menu "$out/main_menu_new_player.png" "${book[@]}" --hide select_profile --hide profile_close \
    --var profile_name=Anna

# Cafe 2 (20 days), day 1 chosen: days 1-3 passed (day 2 as an expert).
hidden=()
for n in $(seq -w 1 24); do
    hidden+=(--hide "career_dlg/left_page/star_$n")
    case $n in
        02) hidden+=(--hide "career_dlg/left_page/goal_$n") ;;
        01 | 03) hidden+=(--hide "career_dlg/left_page/expert_$n") ;;
        *) hidden+=(--hide "career_dlg/left_page/goal_$n" --hide "career_dlg/left_page/expert_$n") ;;
    esac
    # Days after the furthest open one (4) cannot be chosen yet.
    if [ "$n" -gt 4 ] && [ "$n" -le 20 ]; then
        hidden+=(--texture "career_dlg/left_page/day_button_$n=career_day_disabled")
    fi
    if [ "$n" -gt 20 ]; then
        hidden+=(--hide "career_dlg/left_page/day_button_$n" --hide "career_dlg/left_page/day_text_$n")
    fi
done
"$preview" career_menu "$out/career_cafe2.png" "${book[@]}" "${hidden[@]}" --hide career_dlg_fake --hide comix \
    --hide fail_splash --hide goal_splash --hide expert_splash --hide cafe2_button --hide cafe1_text_big \
    --hide cafe3_text_big --hide career_dlg/right_page/next_button --hide career_dlg/right_page/restart_button \
    --hide career_dlg/right_page/photo_expert --hide career_dlg/right_page/photo_star \
    --hide career_dlg/right_page/ach_prize --hide career_dlg/right_page/achievment_bg/ach_2 \
    --hide career_dlg/right_page/achievment_bg/ach_2_bg --hide career_dlg/right_page/achievment_bg/ach_4 \
    --hide career_dlg/right_page/achievment_bg/ach_4_bg \
    --texture career_dlg/left_page/photo_cafe=cafe_2 --var day=1 --var score=640 --var cafe=2 \
    --var brief_debrief="Families fill the park on Sunday. Juice and cake sell fast: keep the press clean and the cakes coming."

comics=()
for page in comix00a comix00b comix00c comix05 comix15 comix25 comix35 comix45 comix60; do
    [ "$page" = comix00b ] || comics+=(--hide "comix/$page")
done
"$preview" career_menu "$out/comic_page.png" "${book[@]}" "${comics[@]}" --hide career_dlg_fake --hide career_dlg \
    --hide fail_splash --hide goal_splash --hide expert_splash --hide comix/f_pages --hide comix/f_cover \
    --hide cafe1_button --hide cafe2_button --hide cafe3_button --hide cafe1_text_big --hide cafe2_text_big \
    --hide cafe3_text_big --hide reset_button --hide current_day
