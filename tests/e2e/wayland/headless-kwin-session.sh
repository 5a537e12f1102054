#!/bin/bash
# Runs "$@" inside a headless KWin (virtual backend, 1920x1080) with a D-Bus session bus and the KDE
# portal only. Started as root, everything runs as the unprivileged user the sway session script
# uses (WL_USER, default wltest, made on first use); started by anyone else, as them. "$@" gets
# WAYLAND_DISPLAY, XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS; its status is the script's. The
# session's logs stay in its folder when that status is not 0.
# Before KWin starts (it reads the applications' entries once, at its start):
#   KWIN_SESSION_APPLICATIONS=FILE[:FILE...]  desktop entries put in the session's applications folder,
#                                             such as the one that lets KWin trust a program;
#   KWIN_SESSION_OUTPUTS=N                    N virtual outputs of 1920x1080 side by side (default 1);
#   KWIN_SESSION_SCALE=S                      at scale S (1920x1080 logical pixels each);
#   KWIN_SESSION_OUTPUT_SCALES=S1,S2...       or each output at its own scale, set through KScreen
#                                             once KWin runs (1920x1080 pixels each, 1920/S points wide);
#   KWIN_SESSION_NO_SCREENSHOT_CHECKS=1       KWin hands its screenshots to any program
#                                             (KWIN_SCREENSHOT_NO_PERMISSION_CHECKS, for tests only).
# kwin_wayland carries file capabilities, which a container refuses to execute: a copy without them runs.
set -euo pipefail
# shellcheck source=session-user.sh
. "$(dirname "${BASH_SOURCE[0]}")/session-user.sh"
need kwin_wayland dbus-daemon gdbus
[ -z "${KWIN_SESSION_OUTPUT_SCALES:-}" ] || need kscreen-doctor
D=$(mktemp -d -t kwinsess.XXXXXX); mkdir -p "$D/home/.local/share/applications" "$D/portals"
IFS=: read -r -a entries <<<"${KWIN_SESSION_APPLICATIONS:-}"
for entry in "${entries[@]}"; do
    [ -n "$entry" ] || continue
    cp "$entry" "$D/home/.local/share/applications/" || { echo "no desktop entry $entry" >&2; exit 1; }
done
cp /usr/share/xdg-desktop-portal/portals/kde.portal "$D/portals/"
install -m 0755 "$(command -v kwin_wayland)" "$D/kwin_wayland"
if [ "$(id -u)" = 0 ]; then chown -R "$U:" "$D"; fi
chmod 0700 "$D"
# A home of its own, so that nobody's own KDE settings and shortcuts take part.
export XDG_RUNTIME_DIR=$D HOME=$D/home USER=$U LOGNAME=$U
export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true
# Known before KWin listens, so that the services the bus starts (the portals) inherit it.
export WAYLAND_DISPLAY=wayland-kwin QT_QPA_PLATFORM=wayland
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus XDG_DESKTOP_PORTAL_DIR=$D/portals
unset DISPLAY
pids=()
cleanup() {
    local status=$?
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$status" = 0 ]; then rm -rf "$D"; else echo "session logs in $D" >&2; fi
}
trap cleanup EXIT
"${as[@]}" dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$D/dbus.log" 2>&1 & pids+=($!)
for _ in $(seq 50); do [ -S "$D/bus" ] && break; sleep 0.1; done
[ -S "$D/bus" ] || { echo "the session bus did not start:" >&2; tail -20 "$D/dbus.log" >&2; exit 1; }
kwin_env=()
if [ "${KWIN_SESSION_NO_SCREENSHOT_CHECKS:-}" = 1 ]; then
    kwin_env=(KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1)
    echo "KWin hands its screenshots to any program (KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1)" >&2
fi
"${as[@]}" env "${kwin_env[@]}" "$D/kwin_wayland" --virtual --socket "$WAYLAND_DISPLAY" --no-lockscreen \
    --width 1920 --height 1080 ${KWIN_SESSION_SCALE:+--scale "$KWIN_SESSION_SCALE"} --output-count "${KWIN_SESSION_OUTPUTS:-1}" >"$D/kwin.log" 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -S "$D/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$D/$WAYLAND_DISPLAY" ] || { echo "KWin did not start:" >&2; tail -20 "$D/kwin.log" >&2; exit 1; }
if [ -n "${KWIN_SESSION_OUTPUT_SCALES:-}" ]; then
    IFS=, read -r -a scales <<<"$KWIN_SESSION_OUTPUT_SCALES"
    changes=()
    for i in "${!scales[@]}"; do changes+=("output.Virtual-$i.scale.${scales[$i]}"); done
    # It returns once KWin has applied the configuration.
    "${as[@]}" kscreen-doctor "${changes[@]}" >"$D/kscreen.log" 2>&1 \
        || { echo "KScreen did not set the scales:" >&2; tail -20 "$D/kscreen.log" >&2; exit 1; }
fi
# KWin's screenshot service comes a moment after its socket, and again after the outputs change
# (KWin starts its compositing anew).
for _ in $(seq 100); do
    "${as[@]}" gdbus introspect --session -d org.kde.KWin -o /org/kde/KWin/ScreenShot2 2>/dev/null \
        | grep -q org.kde.KWin.ScreenShot2 && break
    sleep 0.1
done
echo "KWin session in $D (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)" >&2
"${as[@]}" "$@"
