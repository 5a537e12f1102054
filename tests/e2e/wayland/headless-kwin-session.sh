#!/bin/bash
# Runs "$@" inside a headless KWin (virtual backend) with a D-Bus session bus and the KDE portal
# only, as the unprivileged user the sway session script uses; must be started as root.
# kwin_wayland carries file capabilities, which a container refuses to execute: a copy without them runs.
set -euo pipefail
U=${WL_USER:-wltest}
id "$U" >/dev/null 2>&1 || useradd -m -s /bin/bash "$U"
D=$(mktemp -d -t kwinsess.XXXXXX); chown "$U:" "$D"; chmod 0700 "$D"
mkdir -p "$D/portals"; cp /usr/share/xdg-desktop-portal/portals/kde.portal "$D/portals/"
install -m 0755 "$(command -v kwin_wayland)" "$D/kwin_wayland"
export XDG_RUNTIME_DIR=$D HOME=$(getent passwd "$U" | cut -d: -f6) USER=$U LOGNAME=$U
export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true
# Known before KWin listens, so that the services the bus starts (the portals) inherit it.
export WAYLAND_DISPLAY=wayland-kwin QT_QPA_PLATFORM=wayland
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus XDG_DESKTOP_PORTAL_DIR=$D/portals
AS="setpriv --reuid=$U --regid=$U --init-groups"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT
$AS dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$D/dbus.log" 2>&1 & pids+=($!)
for i in $(seq 50); do [ -S "$D/bus" ] && break; sleep 0.1; done
$AS "$D/kwin_wayland" --virtual --socket "$WAYLAND_DISPLAY" --no-lockscreen --width 1920 --height 1080 \
    >"$D/kwin.log" 2>&1 & pids+=($!)
for i in $(seq 100); do [ -S "$D/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$D/$WAYLAND_DISPLAY" ] || { echo "KWin did not start:" >&2; tail -20 "$D/kwin.log" >&2; exit 1; }
echo "KWin session in $D (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)" >&2
$AS "$@"
