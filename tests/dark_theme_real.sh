#!/usr/bin/env bash
# The texts drawn on the main window's gradient, measured under the desktop's GTK theme in its
# dark variant (the GTK platform theme, which Qt loads by itself in a GNOME session) on a private
# X server: the GTK theme needs a display.
# Usage: dark_theme_real.sh PATH/TO/test_appearance_window
set -u
test=${1:?test program}
# Under the sanitizers: the X keyboard library reads a length-bounded string with strndup, which
# the strict string checks take for an overflow; that check stays on for every other test.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
[ -e "$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)/platformthemes/libqgtk3.so" ] ||
    { echo "missing qt6-gtk-platformtheme"; exit 1; }
. "$(dirname "$0")/support/private_x.sh"
start_private_x 600
trap 'kill $private_x_pids 2>/dev/null; wait 2>/dev/null' EXIT
QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark "$test" textOnTheGradientKeepsItsContrast
