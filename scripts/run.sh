#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests or benchmarks), and starts Glimmerly
# in the tray.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" --target glimmerly
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Glimmerly is built (build/bin/glimmerly) but needs a graphical desktop to run:"
    echo "no DISPLAY or WAYLAND_DISPLAY is set. Start it from a desktop session."
    exit 1
fi
exec "$root/build/bin/glimmerly" "$@"
