#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests or benchmarks), and starts Glimmerly
# in the tray. On a machine without a display it shows the editor instead: a virtual display (Xvfb)
# comes up, the demonstration runs on the sample picture data/demo-escritorio.png, and the script
# says where the pictures are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" --target glimmerly
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$root/build/bin/glimmerly" "$@"
fi

out="${GLIMMERLY_DEMO_DIR:-$root/build/demo}"
echo "No DISPLAY or WAYLAND_DISPLAY: showing the editor on a virtual display instead."
# -displayfd lets the server pick a free display number and tell it once it is ready.
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 10 number <"$fifo" || { echo "Xvfb did not start." >&2; exit 1; }
status=0
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$root/build/bin/glimmerly" --demo "$root/data/demo-escritorio.png" "$out" \
    || status=$?
if [ "$status" -ne 0 ]; then
    echo "The demonstration failed (status $status)." >&2
    exit "$status"
fi
echo "The editor's pictures are in $out:"
for name in demo-inicio demo-edicion demo-resultado demo-cuentagotas; do
    echo "  $out/$name.png"
done
echo "Start Glimmerly from a desktop session to use it: build/bin/glimmerly"
