#!/usr/bin/env bash
# The real program as a Wayland client, under a compositor (weston) shown in a private X server,
# with the GTK platform theme (the desktop's button order puts "No" before "Sí"). Every dialog
# and box must be transient for the window that opened it (the protocol log shows its
# xdg_toplevel.set_parent naming that window), the maximise button of each window of fixed size
# must leave the program running, and Enter in the confirmation box must answer "Sí".
# Usage: wayland_real.sh PATH/TO/tamizo
set -u
prog=${1:?program}
for tool in Xvfb weston xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
here=$(dirname "$0")
. "$here/support/private_x.sh"
# What this test checks is how the desktop and the program talk, not memory; under the sanitizers
# the program answers the compositor's keys too slowly for its timings, so it is skipped there.
if [ -n "${ASAN_OPTIONS:-}" ]; then echo "skipped under the sanitizers"; exit 77; fi
start_private_wayland 700
home=$(mktemp -d) # no registry file: the system-information button shows its box
trap 'kill $private_x_pids 2>/dev/null; wait 2>/dev/null; rm -rf "$private_wayland_dir" "$home"' EXIT
log=$private_wayland_dir/protocol.log

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# The protocol log names an object "interface@id" (libwayland before 1.23) or "interface#id".
# The toplevel windows made so far, one id a line, in the order made.
toplevels() { sed -n 's/.*get_toplevel(new id xdg_toplevel[@#]\([0-9]*\)).*/\1/p' "$log"; }
# wait_toplevel N: waits until the program has made N toplevel windows.
wait_toplevel() {
    for _ in $(seq 300); do
        [ "$(toplevels | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# parent_of_newest: the id the newest toplevel named as its parent, if it named one.
parent_of_newest() {
    local id line
    id=$(toplevels | tail -1)
    line=$(grep -n "get_toplevel(new id xdg_toplevel[@#]$id)" "$log" | tail -1 | cut -d: -f1)
    tail -n "+$line" "$log" |
        sed -n "s/.*xdg_toplevel[@#]$id\.set_parent(xdg_toplevel[@#]\([0-9]*\)).*/\1/p" | head -1
}
# opens NAME N PARENT-ID: the Nth toplevel has appeared, transient for PARENT-ID.
opens() {
    if ! wait_toplevel "$2"; then fail "$1: no window"; return 1; fi
    sleep 0.8 # mapped and painted
    local parent
    parent=$(parent_of_newest)
    if [ "$parent" = "$3" ]; then echo "PASS $1 is transient for its window"
    else fail "$1: parent '${parent:-none}', expected $3"; fi
}
# maximise NAME: clicks the maximise button of the active window, moves the pointer about, and
# checks that the program is still running.
maximise() {
    local at
    at=$(import -window root -depth 8 ppm:- | python3 "$here/support/find_maximise.py")
    if [ -z "$at" ]; then fail "$1: no maximise button found"; return; fi
    # shellcheck disable=SC2086
    xdotool mousemove $at click 1
    sleep 0.8
    xdotool mousemove 5 700 sleep 0.2 mousemove 600 400 sleep 0.2 mousemove 1020 760
    sleep 0.8
    if kill -0 "$pid" 2>/dev/null; then echo "PASS maximise of $1 leaves the program running"
    else fail "maximise of $1 ended the program: $(grep -m1 -i error "$log")"; fi
}

HOME=$home XDG_DATA_HOME=$home QT_QPA_PLATFORMTHEME=gtk3 WAYLAND_DEBUG=1 "$prog" \
    >/dev/null 2>"$log" &
pid=$!
wait_toplevel 1 || { echo "FAIL no main window"; exit 1; }
# The keys go to the window once the compositor has given it the keyboard; a slow start (under
# the sanitizers, on a busy machine) may take many seconds.
for _ in $(seq 300); do grep -q 'wl_keyboard[@#][0-9]*\.enter' "$log" && break; sleep 0.1; done
grep -q 'wl_keyboard[@#][0-9]*\.enter' "$log" || { echo "FAIL the main window never had the keyboard"; exit 1; }
sleep 1
main=$(toplevels | head -1)
xdotool mousemove 1020 760

# The About box, and the box its system-information button shows.
xdotool key F10 sleep 0.3 key Right Right sleep 0.3 key Return
if opens "the About box" 2 "$main"; then
    about=$(toplevels | tail -1)
    maximise "the About box"
    xdotool key alt+i
    if opens "a box over the About box" 3 "$about"; then
        maximise "a box"
        xdotool key Return
    fi
    sleep 0.5
    xdotool key Escape
fi
sleep 0.8

# The save dialog.
xdotool key F10 sleep 0.3 key Right sleep 0.3 key Return
if opens "the save dialog" 4 "$main"; then
    maximise "the save dialog"
    xdotool key Tab Tab Tab Tab space # "Cancelar"
fi
sleep 0.8

# A search: Enter answers the confirmation box with "Sí", and the summary follows.
xdotool key F10 sleep 0.3 key Return
if opens "the confirmation box" 5 "$main"; then
    maximise "the confirmation box"
    xdotool key Return
    if opens "the summary box (Enter answered Sí)" 6 "$main"; then
        xdotool key Return
    fi
fi
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "$failures failed"
[ "$failures" -eq 0 ]
