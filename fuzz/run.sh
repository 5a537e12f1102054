#!/bin/sh
# Builds one libFuzzer target with clang (address and undefined-behaviour sanitizers) and runs it
# for the given number of seconds; the status is not 0 when it cannot be built or finds a fault.
#   fuzz/run.sh NAME SECONDS [extra libFuzzer options...]
# NAME: recognize (the shape recognizer), manifest (the update manifest), commandline (the command
# line), request (what travels on the agent's socket), tar (the release archive).
# Needs clang and libclang-rt-14-dev. Build output, corpus and crash files go to
# $FUZZ_BUILD/NAME (default: build-fuzz at the top of the repository).
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 recognize|manifest|commandline|request|tar SECONDS [libFuzzer options...]" >&2
    exit 2
fi
name=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${FUZZ_BUILD:-$root/build-fuzz}/$name
cxx=${CXX_FUZZ:-clang++}
src=$root/src

qt=""
case $name in
recognize) target=RecognizeFuzzer.cpp sources="$src/shapes/*.cpp" ;;
manifest) target=ManifestFuzzer.cpp sources="$src/update/Manifest.cpp $src/l10n/*.cpp" qt=Qt6Core ;;
commandline)
    target=CommandLineFuzzer.cpp
    sources="$src/app/CommandLine.cpp $src/encoding/ImageFormatNames.cpp $src/text/AbsentReader.cpp $src/l10n/*.cpp"
    qt="Qt6Core Qt6Gui"
    ;;
request)
    target=RequestFuzzer.cpp
    sources="$src/app/ScreenshotRequest.cpp $src/app/DelayedCapture.cpp $src/app/CommandLine.cpp $src/encoding/ImageFormatNames.cpp
             $src/text/AbsentReader.cpp $src/l10n/*.cpp"
    qt="Qt6Core Qt6Gui"
    ;;
tar) target=TarFuzzer.cpp sources="$src/update/TarArchive.cpp" qt=Qt6Core ;;
*)
    echo "$0: no fuzzer named $name" >&2
    exit 2
    ;;
esac
flags=""
if [ -n "$qt" ]; then
    flags="-fPIC $(pkg-config --cflags --libs $qt)"
fi
mkdir -p "$out/corpus" "$out/crashes"

# shellcheck disable=SC2086  # the source lists and flags are word lists
"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DGLIMMERLY_VERSION='"0.0.0"' -DGLIMMERLY_WEB_BASE='"https://glimmerly.example/"' \
    -I"$src" "$here/$target" $sources $flags -o "$out/fuzzer"

# Seeds, so that fuzzing starts inside the formats.
python3 "$here/seeds.py" "$name" "$out/corpus"

# A fuzzer's dictionary, where it has one, holds the words of its format.
dict=""
if [ -f "$here/$name.dict" ]; then
    dict="-dict=$here/$name.dict"
fi
# What a fuzzer writes (the archive fuzzer unpacks into a folder) stays in the build folder.
rm -rf "$out/tmp"
mkdir -p "$out/tmp"
# shellcheck disable=SC2086  # no dictionary is no argument
TMPDIR="$out/tmp" exec "$out/fuzzer" -max_total_time="$seconds" -max_len=4096 $dict \
    -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@" "$out/corpus"
