#!/usr/bin/env bash
# The include rules of src/: host headers (xcb, X11, Wayland, libcanberra, sockets) only in
# platform/; nothing includes up into app/; the editor knows nothing of the capture session, and
# neither of them of the pin.
set -euo pipefail
cd "$(dirname "$0")/../src"
found=0
report() {
    if [ -n "$2" ]; then
        echo "$1:"
        echo "$2"
        found=1
    fi
}
report "host headers outside platform/" \
    "$(grep -rnE '#include <(xcb/|X11/|wayland-|canberra\.h|sys/socket\.h|sys/un\.h|netinet/)' --include='*.cpp' --include='*.h' . | grep -v '^\./platform/' || true)"
report "includes of app/ outside app/" \
    "$(grep -rn '#include "app/' --include='*.cpp' --include='*.h' . | grep -v '^\./app/' || true)"
report "the editor including the capture library" \
    "$(grep -rn '#include "capture/' --include='*.cpp' --include='*.h' editor || true)"
report "the editor or the capture including the pin, which sits above them" \
    "$(grep -rn '#include "pin/' --include='*.cpp' --include='*.h' editor capture || true)"
if [ "$found" -ne 0 ]; then exit 1; fi
echo "includes: host code stays in platform/, no file includes upwards."
