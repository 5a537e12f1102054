#!/usr/bin/env bash
# Configures and builds one tree.
# Usage: scripts/build.sh [build dir] [extra cmake options...] [--target NAME...]
# Everything from --target on goes to the build step; the rest to the configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
configure=()
build=()
while (($#)); do
    if [ "$1" = "--target" ]; then
        build=("$@")
        break
    fi
    configure+=("$1")
    shift
done
cmake -S "$root" -B "$dir" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${build[@]}"
