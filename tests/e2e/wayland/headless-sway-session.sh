#!/bin/bash
# Runs "$@" inside a headless sway (no GPU, no input devices) with a D-Bus session bus, PipeWire and
# the wlr and GTK portals only. Outputs: HEADLESS-1 1920x1080 at scale 1 beside HEADLESS-2
# 3840x2160 at scale 2. sway refuses to run as root: started as root, everything runs as an
# unprivileged user (WL_USER, default wltest, made on first use); started by anyone else, as them.
# "$@" gets WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS; its status is
# the script's. The session's logs stay in its folder when that status is not 0.
# SWAY_SESSION_OUTPUTS=1 makes HEADLESS-1 alone: sway 1.7 cannot disable a headless output once made.
# SWAY_SESSION_SECOND_SCALE=1.5 (or another scale sway takes) gives HEADLESS-2 that scale instead of 2.
set -euo pipefail
# shellcheck source=session-user.sh
. "$(dirname "${BASH_SOURCE[0]}")/session-user.sh"
need sway swaymsg dbus-daemon pipewire
D=$(mktemp -d -t swaysess.XXXXXX); mkdir "$D/home" "$D/portals"
if [ "$(id -u)" = 0 ]; then chown -R "$U:" "$D"; fi
chmod 0700 "$D"
cp /usr/share/xdg-desktop-portal/portals/{wlr,gtk}.portal "$D/portals/"
second_scale=${SWAY_SESSION_SECOND_SCALE:-2}
[[ $second_scale =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "SWAY_SESSION_SECOND_SCALE is no scale: $second_scale" >&2; exit 1; }
cat >"$D/sway.conf" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1
output HEADLESS-2 resolution 3840x2160 position 1920 0 scale $second_scale
default_border none
EOF
# A home of its own, so that nobody's own settings of sway, the portals or PipeWire take part.
export XDG_RUNTIME_DIR=$D HOME=$D/home USER=$U LOGNAME=$U
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus XDG_DESKTOP_PORTAL_DIR=$D/portals
unset WAYLAND_DISPLAY SWAYSOCK DISPLAY
pids=()
cleanup() {
    local status=$?
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$status" = 0 ]; then rm -rf "$D"; else echo "session logs in $D" >&2; fi
}
trap cleanup EXIT
"${as[@]}" sway -c "$D/sway.conf" >"$D/sway.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do compgen -G "$D/sway-ipc.*.sock" >/dev/null && compgen -G "$D/wayland-[0-9]" >/dev/null && break; sleep 0.1; done
compgen -G "$D/sway-ipc.*.sock" >/dev/null || { echo "sway did not start:" >&2; tail -20 "$D/sway.log" >&2; exit 1; }
# sway names its sockets itself; in a runtime folder of its own there is one of each.
SWAYSOCK=$(compgen -G "$D/sway-ipc.*.sock" | head -1)
WAYLAND_DISPLAY=$(basename "$(compgen -G "$D/wayland-[0-9]" | head -1)")
export SWAYSOCK WAYLAND_DISPLAY
if [ "${SWAY_SESSION_OUTPUTS:-2}" != 1 ]; then "${as[@]}" swaymsg create_output >/dev/null; fi
# The bus after sway: the portals it starts on demand inherit WAYLAND_DISPLAY from it.
"${as[@]}" dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$D/dbus.log" 2>&1 & pids+=($!)
"${as[@]}" pipewire >"$D/pipewire.log" 2>&1 & pids+=($!)
for _ in $(seq 50); do [ -S "$D/bus" ] && [ -S "$D/pipewire-0" ] && break; sleep 0.1; done
[ -S "$D/bus" ] || { echo "the session bus did not start:" >&2; tail -20 "$D/dbus.log" >&2; exit 1; }
echo "sway session in $D (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)" >&2
"${as[@]}" "$@"
