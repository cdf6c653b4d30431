# Sourced by the scripts that run the real program as a user would: a private X server with a
# window manager. start_private_x BASE picks the display BASE + (this shell's pid mod 300),
# exports DISPLAY for the X platform and starts both; their pids are in $private_x_pids, for
# the caller to stop.
start_private_x() {
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    local disp=":$(($1 + $$ % 300))"
    Xvfb "$disp" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    private_x_pids=$!
    export DISPLAY=$disp
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
    openbox >/dev/null 2>&1 &
    private_x_pids="$! $private_x_pids"
}

# start_private_wayland BASE: the same private X server, with a Wayland compositor (weston)
# showing its output there instead of a window manager; exports the Wayland platform, a private
# runtime folder and the compositor's socket. Keys and clicks sent with xdotool to the X server
# reach the program through the compositor. The runtime folder is $private_wayland_dir, for the
# caller to remove.
start_private_wayland() {
    start_private_x "$1"
    kill ${private_x_pids%% *} 2>/dev/null # no window manager: the compositor is the desktop
    private_x_pids=${private_x_pids#* }
    private_wayland_dir=$(mktemp -d)
    chmod 700 "$private_wayland_dir"
    printf '[core]\nidle-time=0\nrequire-input=false\n[shell]\npanel-position=none\nlocking=false\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
        >"$private_wayland_dir/weston.ini"
    XDG_RUNTIME_DIR=$private_wayland_dir weston --backend=x11-backend.so --use-pixman \
        --width=1024 --height=768 --socket=wl-tamizo --config="$private_wayland_dir/weston.ini" \
        >"$private_wayland_dir/weston.log" 2>&1 &
    private_x_pids="$! $private_x_pids"
    export XDG_RUNTIME_DIR=$private_wayland_dir WAYLAND_DISPLAY=wl-tamizo QT_QPA_PLATFORM=wayland
    for _ in $(seq 50); do [ -S "$private_wayland_dir/wl-tamizo" ] && break; sleep 0.1; done
    sleep 0.5 # the compositor's output window maps on the X server
}
