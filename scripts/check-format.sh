#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's format (.clang-format); prints the
# files. scripts/format.sh rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
drifted=()
while IFS= read -r -d '' file; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || drifted+=("$file")
done < <(git ls-files -z '*.cpp' '*.h')
if ((${#drifted[@]})); then
    printf 'not formatted: %s\n' "${drifted[@]}" >&2
    echo "Run scripts/format.sh to format them." >&2
    exit 1
fi
echo "format: every file follows .clang-format."
