#!/bin/sh
# Builds the recognizer's libFuzzer target with clang (address and undefined-behaviour
# sanitizers) and runs it for the given number of seconds.
#   fuzz/run.sh SECONDS [extra libFuzzer options...]
# Needs clang and libclang-rt-14-dev. Build output, corpus and crash files go to
# $FUZZ_BUILD (default: build-fuzz at the top of the repository).
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 SECONDS [libFuzzer options...]" >&2
    exit 2
fi
seconds=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$out/corpus" "$out/crashes"

"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "$here/RecognizeFuzzer.cpp" "$root"/src/shapes/*.cpp \
    -o "$out/recognize-fuzzer"

# Seeds: a few drawn figures in the dense encoding, so that fuzzing starts inside the stages.
python3 "$here/seeds.py" "$out/corpus"

exec "$out/recognize-fuzzer" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@" "$out/corpus"
