#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test through CTest;
# then runs the unit tests again in an address and undefined-behaviour sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build" -DGLIMMERLY_WERROR=ON
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

"$root/scripts/build.sh" "$root/build-asan" -DGLIMMERLY_WERROR=ON -DGLIMMERLY_SANITIZE=ON \
    -DGLIMMERLY_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -L unit --timeout 300)
