#!/usr/bin/env bash
# Installs what is missing, checks the format and the include rules, builds with warnings as
# errors, runs clang-tidy and every test through CTest; packs that build as a Debian package and a
# per-user bundle and checks both; then runs the unit tests again in an address and
# undefined-behaviour sanitizer build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

"$root/scripts/check-format.sh"
"$root/scripts/check-includes.sh"

"$root/scripts/build.sh" "$root/build" -DGLIMMERLY_WERROR=ON
"$root/scripts/check-tidy.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)
"$root/tests/package/check-package.sh" "$root/build"

"$root/scripts/build.sh" "$root/build-asan" -DGLIMMERLY_WERROR=ON -DGLIMMERLY_SANITIZE=ON \
    -DGLIMMERLY_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -L unit --timeout 300)
