#!/usr/bin/env bash
# Packs the already built tree (no second build) and checks what a user would install:
#  - the Debian package: its file list, its computed dependencies, lintian, apt's resolution, and,
#    unpacked into a throwaway root, the validators of the desktop entries and of the AppStream
#    description, the manual page, and the program itself under Xvfb (installed_program_check);
#  - the per-user bundle in a folder with a space in its name: its launcher, an update in place,
#    the program under Xvfb, and an uninstall that leaves the home folder as it was.
# Usage: tests/package/check-package.sh [build dir]   (default build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build}")"
id=app.glimmerly.Glimmerly
work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT

fail() {
    echo "check-package: FAIL: $*" >&2
    exit 1
}
step() { echo "check-package: $*"; }
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/debian-packages.txt)"
    done
}
need cpack dpkg-deb lintian desktop-file-validate appstreamcli man identify Xvfb
check="$build/bin/installed_program_check"
[ -x "$check" ] || fail "$check is missing: build the tree first"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

sizes=(16 22 24 32 48 64 128 256 512)
expected=(
    /usr/bin/glimmerly
    "/usr/share/applications/$id.desktop"
    /usr/share/applications/glimmerly-kwin-screenshot.desktop
    "/usr/share/metainfo/$id.metainfo.xml"
    "/usr/share/icons/hicolor/scalable/apps/$id.svg"
    "/usr/share/icons/hicolor/scalable/status/$id-tray.svg"
    /usr/share/man/man1/glimmerly.1.gz
    /usr/share/glimmerly/glimmerly-autostart.desktop
    /usr/share/doc/glimmerly/copyright
    /usr/share/doc/glimmerly/changelog.gz
    /usr/lib/glimmerly/libglimmerly-texto.so
)
for size in "${sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done

# The installed files of one root ($1, with the prefix $2) pass the validators and the manual renders.
check_installed_files() {
    local top="$1" prefix="$2" size actual
    desktop-file-validate "$top$prefix/share/applications/$id.desktop" "$top$prefix/share/glimmerly/glimmerly-autostart.desktop" \
        || fail "desktop-file-validate"
    appstreamcli validate --no-net --explain "$top$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
    for size in "${sizes[@]}"; do
        actual="$(identify -format '%wx%h' "$top$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")"
        [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
    done
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$top$prefix/share/man/man1/glimmerly.1.gz" >"$work/man.txt" 2>"$work/man.err" \
        || fail "man -l: $(cat "$work/man.err")"
    [ ! -s "$work/man.err" ] || fail "man -l warns: $(cat "$work/man.err")"
    for option in --capture --quit --help --version GLIMMERLY_IDIOMA GLIMMERLY_BACKEND Glimmerly.log Glimmerly.ini; do
        grep -qF -- "$option" "$work/man.txt" || fail "the manual page does not mention $option"
    done
}

run_program_check() {
    GLIMMERLY_PROGRAM="$1" "$check" --gtest_brief=1 || fail "the installed program at $1 did not run as it should"
}

# --- The Debian package ---------------------------------------------------------------------------
step "cpack"
rm -f "$build"/package/glimmerly_*.deb
(cd "$build" && cpack --config CPackConfig.cmake >"$work/cpack.log") || fail "cpack: $(cat "$work/cpack.log")"
debs=("$build"/package/glimmerly_"$version"_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no glimmerly_${version}_*.deb"
deb="${debs[0]}"
step "$deb"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort >"$work/listed"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/listed" || fail "dpkg-deb -c lists other files than the installation promises"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libqt6svg6 libxcb1 libc6 qt6-image-formats-plugins; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

step "lintian"
lintian_ok=1
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lintian_ok=0
grep -v 'root privileges' "$work/lintian.log" || true
[ "$lintian_ok" = 1 ] || fail "lintian reports errors"

step "apt resolves the package's dependencies"
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || fail "apt: $(cat "$work/apt.log")"

step "the unpacked package"
dpkg -x "$deb" "$work/root"
check_installed_files "$work/root" /usr
# KWin trusts the program that an entry's whole Exec value names.
desktop-file-validate "$work/root/usr/share/applications/glimmerly-kwin-screenshot.desktop" || fail "the KWin entry"
grep -qxF "Exec=/usr/bin/glimmerly" "$work/root/usr/share/applications/glimmerly-kwin-screenshot.desktop" \
    || fail "the KWin entry does not name /usr/bin/glimmerly"
run_program_check "$work/root/usr/bin/glimmerly"

# --- The per-user bundle --------------------------------------------------------------------------
step "the bundle"
home="$work/home"
mkdir -p "$home"
dir="$home/My Apps/Glimmerly"
mkdir -p "$home/.local/bin"
(cd "$home" && find . | sort) >"$work/home-before"
bundle() { HOME="$home" XDG_DATA_HOME= XDG_CONFIG_HOME= GLIMMERLY_BUILD_DIR="$build" "$root/scripts/bundle.sh" "$@"; }
bundle install "$dir" >"$work/bundle.log" || fail "bundle install: $(cat "$work/bundle.log")"
bundle install "$dir" >"$work/bundle.log" || fail "bundle install over itself: $(cat "$work/bundle.log")"
launcher="$home/.local/share/applications/$id.desktop"
desktop-file-validate "$launcher" || fail "the bundle's launcher does not validate"
grep -qxF "Exec=\"$dir/bin/glimmerly\"" "$launcher" || fail "the launcher does not name $dir/bin/glimmerly"
grep -qxF "Exec=\"$dir/bin/glimmerly\" --capture" "$launcher" || fail "the launcher's capture action"
for entry in "$home/.local/share/applications" "$dir/share/applications"; do
    grep -qxF "Exec=$dir/bin/glimmerly" "$entry/glimmerly-kwin-screenshot.desktop" \
        || fail "$entry/glimmerly-kwin-screenshot.desktop does not name $dir/bin/glimmerly"
done
[ "$(readlink "$home/.local/bin/glimmerly")" = "$dir/bin/glimmerly" ] || fail "no command link in ~/.local/bin"
HOME="$home" PATH="$home/.local/bin:$PATH" glimmerly --version | grep -q '^Glimmerly ' \
    || fail "glimmerly on PATH through ~/.local/bin does not run"
[ -z "$(cd "$dir" && ls -A | grep -vxE 'bin|lib|share')" ] || fail "the bundle's top level holds more than bin/, lib/ and share/"
check_installed_files "$dir" ""
run_program_check "$dir/bin/glimmerly"

# The program's own autostart entry for this bundle goes too (written here as the program writes it).
mkdir -p "$home/.config/autostart"
printf '[Desktop Entry]\nType=Application\nName=Glimmerly\nExec="%s/bin/glimmerly"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n' \
    "$dir" >"$home/.config/autostart/glimmerly.desktop"
bundle uninstall "$dir" >"$work/bundle.log" || fail "bundle uninstall: $(cat "$work/bundle.log")"
(cd "$home" && find . | sort) >"$work/home-after"
diff -u "$work/home-before" "$work/home-after" || fail "the uninstall left files behind"

step "passed"
