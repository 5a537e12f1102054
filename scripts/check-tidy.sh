#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy) over the project's own sources, with the compile
# commands of a configured build tree. Usage: scripts/check-tidy.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
# GCC's -Wshadow=local means nothing to clang; everything else in the compile commands is kept.
if ! run-clang-tidy -p "$dir" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
        "$root/(src|tools)/" >"$log" 2>&1; then
    grep -E 'warning:|error:' "$log" | sort -u || tail -n 40 "$log"
    echo "clang-tidy found problems (see above)." >&2
    exit 1
fi
echo "clang-tidy: no findings."
