#!/usr/bin/env bash
# Installs what is missing, checks the format and the include rules, builds with warnings as
# errors, runs clang-tidy and every test through CTest; packs that build as a Debian package and a
# per-user bundle and checks both; then runs every test again in an address and
# undefined-behaviour sanitizer build with the leak checker on, and fuzzes the readers of outside
# input for a few seconds each. A skipped or not-run test fails the run: what the tests need, the
# project installs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
# The real hand-drawn strokes carry no licence and live beside the checkout where there is a copy
# (always in CI, which must run their tests); without them those tests are not built.
strokes=()
if [ -d "$root/../shared/data/strokes" ]; then
    strokes=("-DGLIMMERLY_STROKES_DATA=$(cd "$root/../shared/data/strokes" && pwd)")
elif [ "${CI:-}" = true ]; then
    echo "CI runs the real-strokes tests, but $root/../shared/data/strokes is missing" >&2
    exit 1
fi

"$root/scripts/install-deps.sh"

# Runs ctest in a build tree and fails when any test was skipped or not run.
run_ctest() {
    local dir="$1"
    shift
    local log
    log="$(mktemp)"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 "$@") 2>&1 | tee "$log"
    if grep -Eq '\*\*\*Skipped|\*\*\*Not Run' "$log"; then
        echo "Skipped or not run tests count as failures:" >&2
        grep -E '\*\*\*Skipped|\*\*\*Not Run' "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

"$root/scripts/check-format.sh"
"$root/scripts/check-includes.sh"

"$root/scripts/build.sh" "$root/build" -DGLIMMERLY_WERROR=ON "${strokes[@]}"
"$root/scripts/check-tidy.sh" "$root/build"
run_ctest "$root/build"
"$root/tests/package/check-package.sh" "$root/build"

"$root/scripts/build.sh" "$root/build-asan" -DGLIMMERLY_WERROR=ON -DGLIMMERLY_SANITIZE=ON \
    -DGLIMMERLY_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug "${strokes[@]}"
# overlay_map_e2e times the first frames of a capture on two 4K displays, which the sanitizers'
# slowdown makes meaningless. The Wayland programs run apart, with slow unwinding: what Qt's
# Wayland plugin leaves to the process's end is suppressed by its functions' names, which the leak
# checker's quick unwinding does not see (the system's libraries have no frame pointers).
# intercept_tls_get_addr=0: the runtime of GCC 12 takes a thread's dynamic TLS block for one with
# an old glibc's header whenever malloc places it at that offset of a page, reads two words before
# it as an address and a length, and its leak checker's tracer then dies ("Tracer caught signal 11")
# at a process's end, by chance, with no leak found.
wayland_programs='wayland_e2e|wayland_e2e_fractional|wayland_e2e_fractional_125|kde_shortcut_e2e|kde_capture_e2e|kde_capture_e2e_unchecked|kde_capture_e2e_scale2|kde_capture_e2e_mixed_scales|kde_capture_e2e_fractional|kwin_faults_e2e|shortcut_advice_e2e|gnome_capture_e2e|gnome_capture_e2e_three_monitors|gnome_capture_e2e_physical_layout'
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0" \
    run_ctest "$root/build-asan" -E "^(overlay_map_e2e|$wayland_programs)\$"
ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:intercept_tls_get_addr=0 \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0" \
    run_ctest "$root/build-asan" -R "^($wayland_programs)\$"

# The shape recognizer, the update manifest, the command line, the agent's socket requests and the
# release archive's reader, each built with clang's libFuzzer and sanitizers and fuzzed for a few
# seconds (fuzz/run.sh NAME SECONDS fuzzes one for longer); a finding or a fuzzer that does not build
# fails the run.
for fuzzer in recognize manifest commandline request tar; do
    "$root/fuzz/run.sh" "$fuzzer" 5
done
