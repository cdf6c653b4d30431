#!/usr/bin/env bash
# Runs the real program with the Orca screen reader in Spanish (speech through speech-dispatcher
# and espeak-ng to a null sound device), on a private X server with a window manager, its own
# session bus and accessibility bus, drives it with keys only, as a blind user would, and checks
# what Orca says: the list after a search (entering it, moving in it, "where am I"), the same
# with over a million items, the menus opened with F10 and with Alt alone, and a search over the
# whole range stopped with "Detener", a message box heard as an alert with its text and its
# default button, and the About box's whole text. Every wait is bounded and polls what Orca has
# said.
# Usage: orca_real.sh PATH/TO/tamizo   (ORCA_REAL_KEEP=1 keeps the work folder)
set -u
prog=$(readlink -f "${1:?program}")
# Longest wait, in seconds, from a key to what Orca says of it (the machine may be busy).
max_latency=${ORCA_REAL_MAX_LATENCY:-1.0}
# How soon «Detener» must be heard once Tab reaches it during a search.
stop_latency=0.5
# Under the sanitizers the program runs two to three times slower: what is checked there is its
# memory, so the waits are stretched alike.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    # The X keyboard library reads a length-bounded string with strndup, which the strict string
    # checks take for an overflow; that check stays on for every other test.
    export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
    max_latency=$(LC_ALL=C awk -v a="$max_latency" 'BEGIN { print a * 3 }')
    stop_latency=1.5
fi

if [ -z "${TAMIZO_ORCA_SESSION:-}" ]; then
    for tool in Xvfb openbox xdotool dbus-run-session orca speech-dispatcher espeak-ng \
        /usr/libexec/at-spi-bus-launcher; do
        command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
    done
    locale -a 2>/dev/null | grep -qix es_es.utf8 || { echo "missing the es_ES.UTF-8 locale"; exit 1; }
    # Orca 48 (Debian 13) at times misses the focus or the box that a closing box hands on when
    # one modal window follows another quickly: about one run in three here, with the program's
    # focus where it should be (the next key moves on from it). There the whole walk gets three
    # tries, and every failed one is shown; Orca 43 gets one.
    orca_major=$(python3 -c 'import sys; sys.path.insert(1, "/usr/lib/python3/dist-packages")
from orca import orca_platform; print(orca_platform.version.split(".")[0])' 2>/dev/null)
    tries=1
    [ "${orca_major:-0}" -ge 44 ] 2>/dev/null && tries=3
    for try in $(seq "$tries"); do
        log=$(mktemp)
        TAMIZO_ORCA_SESSION=1 dbus-run-session -- bash "$0" "$prog" 2>"$log"
        status=$?
        [ "$status" -ne 0 ] && { echo "--- the session's messages:"; tail -n 40 "$log"; }
        rm -f "$log"
        [ "$status" -eq 0 ] && break
        [ "$try" -lt "$tries" ] && echo "=== Orca $orca_major, try $try of $tries failed: once more"
    done
    exit "$status"
fi

w=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null
    sleep 0.3
    kill -9 "${pids[@]}" 2>/dev/null
    wait 2>/dev/null
    if [ "${ORCA_REAL_KEEP:-0}" = 1 ]; then echo "(work folder kept: $w)"; else rm -rf "$w"; fi
}
trap cleanup EXIT

mkdir -p "$w/home/.config/speech-dispatcher" "$w/run" "$w/prefs" "$w/work"
chmod 700 "$w/run"
printf 'pcm.!default {\n    type null\n}\n' >"$w/home/.asoundrc"
cat >"$w/home/.config/speech-dispatcher/speechd.conf" <<EOF
CommunicationMethod "unix_socket"
SocketPath "default"
DefaultLanguage "es"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
Timeout 3
EOF
# Orca as it is, with each utterance it hands to speech written to a log on one line:
# "SECONDS SAY text".
cat >"$w/orca-logged.py" <<'EOF'
import os, sys, time
sys.path.insert(1, '/usr/lib/python3/dist-packages')
# Orca's own start-up imports these first; newer Orca meets a circular import when speech comes
# first.
from orca import debug, messages, settings, script_manager
from orca import speech
log = open(os.environ['ORCA_REAL_LOG'], 'a', buffering=1)
speak = speech._speak
def _speak(text, acss, interrupt):
    log.write("%.3f SAY %s\n" % (time.time(), " ".join(str(text).split("\n"))))
    return speak(text, acss, interrupt)
speech._speak = _speak
sys.argv = ['orca'] + sys.argv[1:]
# Orca refuses to start while any other Orca of the same user runs, in whatever session; this one
# has a display and buses of its own, so another one (the user's own, say) is no concern of it.
source = open('/usr/bin/orca').read().replace('if otherOrcas():', 'if False:')
exec(compile(source, '/usr/bin/orca', 'exec'), {'__name__': '__main__', '__file__': '/usr/bin/orca'})
EOF

export HOME=$w/home XDG_RUNTIME_DIR=$w/run XDG_CONFIG_HOME=$w/home/.config
export LANG=es_ES.UTF-8 LANGUAGE=es LC_ALL=es_ES.UTF-8 ORCA_REAL_LOG=$w/speech.log
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
unset WAYLAND_DISPLAY
: >"$ORCA_REAL_LOG"

poll() { # poll SECONDS COMMAND...
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
exec 9>&1 # the test's own output, also from inside $(...)
fail() {
    {
        echo "FAIL: $*"
        echo "--- what Orca said:"
        cat "$ORCA_REAL_LOG"
        echo "--- what the program said:"
        tail -n 60 "$w/program.log" 2>/dev/null
    } >&9
    exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$w/display" >/dev/null 2>&1 &
pids+=($!)
poll 20 test -s "$w/display" || fail "the X server did not start"
export DISPLAY=":$(head -n1 "$w/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
poll 20 bus_up || fail "no accessibility bus"
# On one core, so that a search over the whole range lasts long enough to be stopped.
# The reader first, then the program, as a blind user starts them: the reader then hears the
# window take the focus.
python3 "$w/orca-logged.py" -u "$w/prefs" >"$w/orca.log" 2>&1 &
pids+=($!)

mark=0 # what Orca has said before this point is not looked at again
step_started=0
now() { date +%s.%N; }
said_since() { tail -n +$((mark + 1)) "$ORCA_REAL_LOG" | cut -d' ' -f3-; }
# press KEYS...: sends the keys; what Orca says from now on counts for this step, and its
# latency counts from the last key.
press() {
    mark=$(wc -l <"$ORCA_REAL_LOG")
    xdotool key --delay 80 "$@"
    step_started=$(now)
}
type_text() {
    xdotool type --delay 60 "$1"
}
# hears SECONDS REGEX: waits until Orca says a line matching REGEX (extended, a leading ^ marks
# the start of what it said); prints "SECONDS text".
hears() {
    local deadline line pattern="^[0-9.]+ .*$2"
    [ "${2:0:1}" = "^" ] && pattern="^[0-9.]+ ${2:1}"
    deadline=$(LC_ALL=C awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.3f", a + b }')
    while LC_ALL=C awk -v a="$(now)" -v b="$deadline" 'BEGIN { exit !(a < b) }'; do
        line=$(tail -n +$((mark + 1)) "$ORCA_REAL_LOG" | cut -d' ' -f1,3- |
            grep -E -m1 "$pattern" || true)
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.05
    done
    fail "Orca did not say /$2/ within $1 s; it said: $(said_since | tr '\n' '|')"
}
# promptly REGEX [LIMIT]: hears REGEX within LIMIT seconds (max_latency) of the last keys.
promptly() {
    local line at
    line=$(hears 10 "$1") || exit 1
    at=${line%% *}
    local latency
    latency=$(LC_ALL=C awk -v a="$at" -v b="$step_started" 'BEGIN { printf "%.2f", a - b }')
    LC_ALL=C printf '  %-40s %.2f s\n' "${line#* }" "$latency"
    LC_ALL=C awk -v a="$latency" -v b="${2:-$max_latency}" 'BEGIN { exit !(a <= b) }' ||
        fail "«${line#* }» came $latency s after the key (limit ${2:-$max_latency} s)"
}

hears 30 'Lector de pantalla activado' >/dev/null
(cd "$w/work" && exec taskset -c 0 "$prog" >"$w/program.log" 2>&1) &
pids+=($!)
poll 20 xdotool search --name '^Tamizo$' || fail "the window did not show"
# As a window manager gives a new window the focus, said once more for a manager that is slow to.
xdotool search --name '^Tamizo$' windowactivate --sync >/dev/null 2>&1
hears 30 'Calcular números primos menores que' >/dev/null
# The limit field read whole, its last digit included.
hears 10 '^3000\.$' >/dev/null

echo "The list after a search to 3000:"
press Tab
promptly '^Iniciar el cálculo'
press space
promptly '^alerta ¿Desea borrar la lista de números actual\?$'
promptly '^Sí botón( de pulsación)?'
press Return
line=$(hears 10 'Cálculo terminado') || exit 1
count=$(echo "$line" | grep -oE '[0-9]+ primos calculados' | cut -d' ' -f1)
press Return
promptly '^Iniciar el cálculo'
press Tab Tab Tab
promptly "^Números primos, $count elementos"
promptly '^2999\.$'
press Up
promptly '^2971\.$'
press Up
promptly '^2969\.$'
press End
promptly '^2999\.$'
press Prior
promptly '^[0-9]+\.$'
press KP_Enter
promptly "^[0-9]+ de $count\.$"

echo "A list of over a million items:"
press shift+Tab shift+Tab shift+Tab shift+Tab
promptly 'Calcular números primos menores que'
press ctrl+a
type_text 20000000
press Tab space
promptly '¿Desea borrar la lista'
press Return
# The summary follows the question within a tenth of a second here, and Orca then at times tells
# only its focused button; the count is read from the list's name below.
hears 30 'Aceptar botón( de pulsación)?' >/dev/null
press Return
promptly '^Iniciar el cálculo'
press Tab Tab Tab
line=$(promptly '^Números primos, [0-9]+ elementos') || exit 1
echo "$line"
count=$(echo "$line" | grep -oE '[0-9]+ elementos' | head -n1 | cut -d' ' -f1)
[ "$count" -ge 1000000 ] || fail "only $count items"
promptly '^[0-9]+\.$'
press Home
promptly '^1\.$'
press End
promptly '^19[0-9]{6}\.$'
press KP_Enter
promptly "^$count de $count\.$"

echo "The menus:"
press F10
promptly '^Iniciar\.$'
press Right
promptly '^Guardar números\.$'
press Right
promptly '^Acerca de\.\.\.\.?$'
press Escape Escape
promptly "^[0-9]+\.$"
press alt
promptly '^Cálculo\.$'
press Down
promptly '^Iniciar\.$'
press Escape Escape

echo "The About box:"
press F10 Left
promptly '^Acerca de\.\.\.\.?$'
press Return
# The whole text, in one announcement or more, in the order the reader finds it on screen.
promptly '^Acerca de Tamizo diálogo Tamizo, programado por ' 2.0
promptly 'la posibilidad de guardar la lista calculada\.' 2.0
promptly 'Versión [0-9]+\.[0-9]+\.[0-9]+ Visite: Página personal de .+ Contacto: [^ ]+@[^ ]+' 2.0
press Tab Tab
promptly 'enlace\.$'
press Escape
promptly '^[0-9]+\.$'

echo "A search over the whole range, stopped:"
press shift+Tab shift+Tab shift+Tab shift+Tab
promptly 'Calcular números primos menores que'
press ctrl+a
type_text 4294967295
press Tab space
promptly '¿Desea borrar la lista'
press Return
hears 10 '^Iniciar el cálculo botón' >/dev/null
press Tab
promptly '^Detener botón( de pulsación)?' "$stop_latency"
press space
line=$(promptly 'Cálculo terminado' "$max_latency") || exit 1
echo "$line"
count=$(echo "$line" | grep -oE '[0-9]+ primos calculados' | cut -d' ' -f1)
[ "$count" -lt 203280222 ] || fail "the search ended before Detener stopped it"
press Return
promptly '^Detener botón'

! grep -q ' SAY 0 porciento' "$ORCA_REAL_LOG" || fail "Orca told of the cleared strip"
echo "PASS"
