#!/usr/bin/env bash
# Draws the three cafes' scenes from the built data folder: each empty (the room and its furniture only), busy (every
# kind of client waiting, ordering, in a scandal or eating; the workers at work, done or helpless at a dirty
# workplace; the boss carrying a tray) and closing (the upgraded look, the workers' upgrades, clients leaving, the
# boss walking with the cloth, coins on the counter).
# usage: cafes_previews.sh PREVIEW_PROGRAM OUT_FOLDER
set -euo pipefail
preview=$1 out=$2
mkdir -p "$out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

kinds=(student lady business tourist)
types=(barista baker juicer icecream icecream)
products=(1000 0100 0010 0001)

for cafe in 1 2 3; do
    scene=scenes/cafe$cafe.xml
    "$preview" --scene "$scene" "$out/cafe${cafe}_empty.png" --hide 'client(_sit)?[0-9]+|worker[0-9]+|boss|status_.*'

    busy=(--pose 'boss=:boss_move_full' --show 'boss:held_items=:1100boss_move_full')
    # Standing clients: each kind in turn, in a different mood.
    moods=(direct_green idle_yellow scandal discontent idle_thinking direct_yellow)
    wishes=(1000 0110 scandal 0001 think 0011)
    icons=(client multi_client aggro client client multi_client)
    points=(06 04 01 02 05 03)
    smiles=(green yellow red red green yellow)
    for n in 1 2 3 4 5 6; do
        c=$(printf %02d "$n")
        k=${kinds[$(((n - 1) % 4))]}
        busy+=(--pose "client$c=$k:${moods[$((n - 1))]}:1"
            --show "status_bubble_client$c:status_bubble=:${icons[$((n - 1))]}"
            --show "status_bubble_client$c:status_production=:${wishes[$((n - 1))]}"
            --show "status_hp_client$c:status_hp_client=:point${points[$((n - 1))]}idle"
            --show "status_hp_client$c:status_hp_client_smile=:${smiles[$((n - 1))]}idle"
            --show "client_place$c:bar=:$([ $((n % 2)) = 0 ] && echo tray || echo pack)")
    done
    # Seated clients eat; the workers work, one is done, one stands at a dirty workplace.
    for n in 1 2 3 4; do
        c=$(printf %02d "$n")
        busy+=(--pose "client_sit$c=${kinds[$((n % 4))]}:eating_process:$n"
            --show "status_bubble_client_sit$c:status_bubble=:small"
            --show "status_bubble_client_sit$c:status_production=:${products[$((n - 1))]}"
            --show "status_hp_client_sit$c:status_hp_client=:point05idle"
            --show "status_hp_client_sit$c:status_hp_client_smile=:greenidle")
    done
    states=(cooking_process_01 ready_green_action idle_broken_workplace cooking_process_02 cooking_process_03)
    bubbles=(working ready broken working working)
    tidy=(10 09 02 11 07)
    for n in 1 2 3 4 5; do
        w=$(printf %02d "$n")
        busy+=(--pose "worker$w=${types[$((n - 1))]}:${states[$((n - 1))]}:1"
            --show "status_bubble_worker$w:status_bubble=:worker"
            --show "status_bubble_worker$w:status_production=:${bubbles[$((n - 1))]}"
            --show "status_hp_worker$w:status_hp_worker=:point${tidy[$((n - 1))]}idle")
    done
    busy+=(--show "table03:soiling_table03=:idle::0.9" --show "table03:soiling_floor01=:idle::0.8"
        --show "table03:soiling_front01=:idle::0.8" --show "table01:soiling_table01=:idle::0.3"
        --show 'tray:tray=:ready:1' --show 'coffeemachine:coffeemachine=:ready')
    "$preview" --scene "$scene" "$out/cafe${cafe}_busy.png" "${busy[@]}" --move 'boss=470,290,br'

    # Closing: the upgraded look; clients leave, one table is being cleaned, coins wait on the counter.
    closing=(--pose 'floor|decor|table[0-9]+|client_(sit_)?place[0-9]+=up:idle'
        --pose 'boss=:boss_move_second:2' --show 'boss:held_items=:washboss_move_second'
        --pose 'client0[1-2]=student:go_happy:2' --pose 'client0[3-6]=lady:go_unhappy:1'
        --hide 'client_sit0[2-4]' --pose 'client_sit01=business:go_happy'
        --hide 'status_.*client.*'
        --show 'table02:cleaning=:activation:2' --show 'client_place01:client_money=up:activation:2'
        --show 'client_place03:client_money=up:activation:2' --show 'client_sit_place01:client_money=up:activation:2')
    for n in 1 2 3 4 5; do
        w=$(printf %02d "$n")
        closing+=(--pose "worker$w=${types[$((n - 1))]}:idle_green"
            --show "worker$w:worker_upgrade_1=${types[$((n - 1))]}:idle_green"
            --show "worker$w:worker_upgrade_2=${types[$((n - 1))]}:idle_green"
            --hide "status_.*worker$w")
    done
    "$preview" --scene "$scene" "$out/cafe${cafe}_closing.png" "${closing[@]}" --move 'boss=520,290,l'
done
