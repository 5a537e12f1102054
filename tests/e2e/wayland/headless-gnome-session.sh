#!/bin/bash
# Runs "$@" inside a headless GNOME Shell (virtual monitors, no Xwayland) with a
# private system bus, a D-Bus session bus, PipeWire and WirePlumber, and the GNOME portals only
# (the shell's own, gnome and gtk). Started as root, everything runs as the unprivileged user the
# other session scripts use (WL_USER, default wltest, made on first use); started by anyone else, as
# them. "$@" gets WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and
# DBUS_SYSTEM_BUS_ADDRESS, and the shell has left its Overview; its status is the script's. The
# session's logs stay in its folder when that status is not 0.
#   GNOME_SESSION_MONITORS=WxH[,WxH...]   virtual monitors of these sizes, side by side, the first
#                                         primary (default one of 1920x1080);
#   GNOME_SESSION_SCALES=S[,S...]         their scales (1 or 2), set through Mutter's DisplayConfig
#                                         once the shell runs, as GNOME's Settings sets them, in
#                                         Mutter's logical layout (its scale-monitor-framebuffer
#                                         feature, which GNOME's fractional scaling turns on): side by
#                                         side in logical pixels;
#   GNOME_SESSION_LAYOUT=physical         the scales in Mutter's physical layout instead, GNOME's
#                                         default: side by side in the monitors' own pixels. There
#                                         Mutter tells a monitor of scale 2 by a logical size of its
#                                         mode, which Qt 6.4 believes (a screen of twice its size).
# The shell runs with --unsafe-mode, which lets any client of the session bus call its restricted
# services (Eval, Screenshot): the script leaves the Overview through Eval, and tests may look at the
# screen through the shell's Screenshot. It takes nothing else from that mode.
set -euo pipefail
# shellcheck source=session-user.sh
. "$(dirname "${BASH_SOURCE[0]}")/session-user.sh"
need gnome-shell dbus-daemon pipewire wireplumber gdbus gsettings /usr/libexec/xdg-desktop-portal-gnome
D=$(mktemp -d -t gnomesess.XXXXXX); mkdir "$D/home" "$D/portals"
cp /usr/share/xdg-desktop-portal/portals/{gnome-shell,gnome,gtk}.portal "$D/portals/"
# The shell asks the login manager for its session on the system bus and stops without one. This
# bus lets everyone do everything and starts no service: nothing answers there, which the shell
# accepts as a session that is not logind's.
cat >"$D/system-bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$D/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
if [ "$(id -u)" = 0 ]; then chown -R "$U:" "$D"; fi
chmod 0700 "$D"
monitors=()
IFS=, read -r -a sizes <<<"${GNOME_SESSION_MONITORS:-1920x1080}"
for size in "${sizes[@]}"; do monitors+=(--virtual-monitor "$size"); done
# A home of its own, so that nobody's own GNOME settings, permissions or PipeWire state take part.
export XDG_RUNTIME_DIR=$D HOME=$D/home USER=$U LOGNAME=$U
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome XDG_SESSION_TYPE=wayland
# Known before the shell listens, so that the services the session bus starts (the portals) inherit it.
export WAYLAND_DISPLAY=gnome-headless QT_QPA_PLATFORM=wayland
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus DBUS_SYSTEM_BUS_ADDRESS=unix:path=$D/system-bus
export XDG_DESKTOP_PORTAL_DIR=$D/portals
unset DISPLAY
pids=()
cleanup() {
    local status=$?
    # Newest first, each ended before the next is asked to end: the shell while the buses it talks
    # to are still there (it crashes when they go first), PipeWire's parts, then the buses, with
    # whatever the session bus started (the portals, dconf, the permission store). What has not
    # ended after 10 s is killed.
    for p in "${pids[@]}"; do
        kill "$p" 2>/dev/null || continue
        for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$p" 2>/dev/null && { echo "killing $(ps -o args= -p "$p")" >&2; kill -KILL "$p" 2>/dev/null || true; }
    done
    wait 2>/dev/null || true
    if [ "$status" = 0 ]; then rm -rf "$D"; else echo "session logs in $D" >&2; fi
}
trap cleanup EXIT
wait_for() {  # wait_for TENTHS WHAT COMMAND...: true once COMMAND succeeds
    local tenths=$1 what=$2; shift 2
    for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
    echo "$what" >&2; return 1
}
"${as[@]}" dbus-daemon --config-file="$D/system-bus.conf" --nofork --nopidfile >"$D/system-bus.log" 2>&1 & pids=($! "${pids[@]}")
"${as[@]}" dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$D/dbus.log" 2>&1 & pids=($! "${pids[@]}")
wait_for 100 "the buses did not start" test -S "$D/bus" -a -S "$D/system-bus" || { tail -20 "$D"/*bus.log >&2; exit 1; }
"${as[@]}" pipewire >"$D/pipewire.log" 2>&1 & pids=($! "${pids[@]}")
wait_for 100 "PipeWire did not start" test -S "$D/pipewire-0" || { tail -20 "$D/pipewire.log" >&2; exit 1; }
"${as[@]}" wireplumber >"$D/wireplumber.log" 2>&1 & pids=($! "${pids[@]}")
# No notification banners: the shell's own, that the screen lock is off without GDM, would lie over
# the top of the first monitor, also over full-screen windows, for several seconds.
"${as[@]}" gsettings set org.gnome.desktop.notifications show-banners false
if [ -n "${GNOME_SESSION_SCALES:-}" ] && [ "${GNOME_SESSION_LAYOUT:-logical}" = logical ]; then
    "${as[@]}" gsettings set org.gnome.mutter experimental-features "['scale-monitor-framebuffer']"
fi
"${as[@]}" gnome-shell --headless --wayland --no-x11 --wayland-display "$WAYLAND_DISPLAY" \
    "${monitors[@]}" --unsafe-mode >"$D/gnome-shell.log" 2>&1 & pids=($! "${pids[@]}")
shell=$!
shell_call() {  # shell_call METHOD ARGS...: a call of org.gnome.Shell's own interface
    "${as[@]}" gdbus call --session --timeout 5 -d org.gnome.Shell -o /org/gnome/Shell -m "org.gnome.Shell.$1" "${@:2}"
}
alive() { kill -0 "$shell" 2>/dev/null || { echo "gnome-shell stopped:" >&2; tail -20 "$D/gnome-shell.log" >&2; exit 1; }; }
shell_ready() { alive && shell_call Eval 'Main.layoutManager._startingUp === false' 2>/dev/null | grep -q "(true, 'true')"; }
wait_for 600 "gnome-shell did not start" shell_ready || { tail -20 "$D/gnome-shell.log" >&2; exit 1; }
if [ -n "${GNOME_SESSION_SCALES:-}" ]; then
    IFS=, read -r -a scales <<<"$GNOME_SESSION_SCALES"
    logical=() x=0
    for i in "${!sizes[@]}"; do
        primary=false; [ "$i" = 0 ] && primary=true
        logical+=("($x, 0, ${scales[$i]:-1}.0, 0, $primary, [('Meta-$i', '${sizes[$i]}@60.000', @a{sv} {})])")
        if [ "${GNOME_SESSION_LAYOUT:-logical}" = logical ]; then
            x=$((x + ${sizes[$i]%x*} / ${scales[$i]:-1}))
        else
            x=$((x + ${sizes[$i]%x*}))
        fi
    done
    # Method 1: for this session only, as the settings' own first step.
    "${as[@]}" gdbus call --session --timeout 5 -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig \
        -m org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$(
            "${as[@]}" gdbus call --session --timeout 5 -d org.gnome.Mutter.DisplayConfig \
                -o /org/gnome/Mutter/DisplayConfig -m org.gnome.Mutter.DisplayConfig.GetCurrentState | sed -E 's/^\(uint32 ([0-9]+),.*/\1/'
        )" 1 "[$(IFS=,; echo "${logical[*]}")]" "@a{sv} {}" >/dev/null || { echo "Mutter did not take the scales" >&2; exit 1; }
fi
# The shell opens in the Overview once its start's animation is over; hidden, the desktop shows
# the windows themselves, as after a first click.
overview_left() {
    alive
    shell_call Eval 'Main.overview.hide(); Main.overview.visible || Main.overview.animationInProgress' 2>/dev/null \
        | grep -q "(true, 'false')"
}
wait_for 300 "the Overview stayed open" overview_left || exit 1
echo "GNOME session in $D (WAYLAND_DISPLAY=$WAYLAND_DISPLAY)" >&2
"${as[@]}" "$@"
