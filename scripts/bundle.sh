#!/usr/bin/env bash
# Installs or removes Glimmerly for one user, as a bundle: one relocatable folder that the
# self-updater replaces as a whole.
#
#   scripts/bundle.sh install [DIR]      builds what is missing and installs into DIR
#                                        (GLIMMERLY_BUILD_DIR=tree: installs that built tree as it is)
#   scripts/bundle.sh uninstall [DIR]    removes DIR and its launcher
#
# DIR defaults to ~/.local/opt/Glimmerly. The bundle's layout (relative to DIR, as cmake --install
# lays out any prefix):
#   bin/glimmerly                                       the program (system Qt 6 libraries)
#   lib/glimmerly/libglimmerly-texto.so                 the text recogniser, loaded when text is read
#   share/applications/app.glimmerly.Glimmerly.desktop  its desktop entry, Exec=glimmerly
#   share/applications/glimmerly-kwin-screenshot.desktop the entry that lets KWin trust DIR/bin/glimmerly
#   share/icons/hicolor/{16x16..512x512,scalable}/...   the application icon and the tray icon
#   share/metainfo/app.glimmerly.Glimmerly.metainfo.xml the software centres' description
#   share/man/man1/glimmerly.1.gz                       the manual page (man -l)
#   share/glimmerly/glimmerly-autostart.desktop         the autostart template
#   share/doc/glimmerly/                                copyright and changelog
# The program tells from share/applications beside its bin/ that it runs from an installed copy,
# so that "open at login" names DIR/bin/glimmerly, which an update keeps in place.
#
# Outside DIR, install writes only the launcher $XDG_DATA_HOME/applications/app.glimmerly.Glimmerly.desktop
# (default ~/.local/share), which names DIR/bin/glimmerly and shadows a system install's entry, the
# entry glimmerly-kwin-screenshot.desktop beside it (KDE Plasma's KWin then hands its screenshots to
# DIR/bin/glimmerly, from the next login on: KWin reads the entries when it starts), and,
# when ~/.local/bin exists (the folder of the user's own commands on PATH), the link
# ~/.local/bin/glimmerly to DIR/bin/glimmerly, so that `glimmerly --capture` works in a shell and
# in the desktop's shortcut settings. Uninstall removes DIR, that launcher, that link and the
# autostart entry when they name this bundle, and the folders left empty; the settings
# (~/.config/Glimmerly) and the log (~/.local/state/Glimmerly) stay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
id=app.glimmerly.Glimmerly

usage() {
    echo "usage: $0 install|uninstall [DIR]   (DIR defaults to ~/.local/opt/Glimmerly)" >&2
    exit 2
}

[ $# -ge 1 ] && [ $# -le 2 ] || usage
action="$1"
dir="${2:-$HOME/.local/opt/Glimmerly}"
case "$dir" in
    *[[:cntrl:]]*) echo "error: the folder name holds a control character: refused" >&2; exit 2 ;;
esac
dir="$(realpath -m -- "$dir")"
case "$dir" in
    / | "$(realpath -m -- "$HOME")") echo "error: refusing to use $dir as the bundle's folder" >&2; exit 2 ;;
esac

data_home="${XDG_DATA_HOME:-}"
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
config_home="${XDG_CONFIG_HOME:-}"
[[ "$config_home" == /* ]] || config_home="$HOME/.config"
launcher="$data_home/applications/$id.desktop"
kwin_entry_name=glimmerly-kwin-screenshot.desktop
kwin_entry="$data_home/applications/$kwin_entry_name"
command_link="$HOME/.local/bin/glimmerly"
autostart="$config_home/autostart/glimmerly.desktop"

# One argument of an Exec value: quoted for the desktop entry's quoting rule, then escaped for a
# string value, with % doubled (the same rules as the program's own autostart entry).
exec_argument() {
    local s="$1"
    s="${s//\\/\\\\}"
    s="${s//\"/\\\"}"
    s="${s//\`/\\\`}"
    s="${s//\$/\\\$}"
    s="\"$s\""
    s="${s//\\/\\\\}"
    s="${s//%/%%}"
    printf '%s' "$s"
}

# A string value (Icon): only the backslash needs escaping.
string_value() { printf '%s' "${1//\\/\\\\}"; }

program="$dir/bin/glimmerly"
exec_program="$(exec_argument "$program")"

# A folder holds a bundle when it has the program and the desktop entry and nothing but bin/ and
# share/ at its top: uninstall removes no folder that holds anything else.
is_bundle() {
    [ -x "$1/bin/glimmerly" ] && [ -f "$1/share/applications/$id.desktop" ] || return 1
    local entry
    for entry in "$1"/* "$1"/.[!.]* "$1"/..?*; do
        [ -e "$entry" ] || continue
        case "${entry##*/}" in bin | lib | share) ;; *) return 1 ;; esac
    done
}

# Whether a desktop entry's main Exec line names this bundle's program.
names_bundle() {
    [ -f "$1" ] && grep -qxF -e "Exec=$exec_program" -e "Exec=$exec_program --capture" -e "Exec=$(string_value "$program")" "$1"
}

# Removes the empty folders from $1 upwards, up to (not including) the home folder.
prune_empty() {
    local d="$1" home
    home="$(realpath -m -- "$HOME")"
    while [ "$d" != "$home" ] && [ "$d" != / ] && [[ "$d" == "$home"/* ]] && rmdir -- "$d" 2>/dev/null; do
        d="$(dirname -- "$d")"
    done
}

install_bundle() {
    local build="${GLIMMERLY_BUILD_DIR:-$root/build}"
    if [ -e "$dir" ] && ! is_bundle "$dir"; then
        echo "error: $dir exists and is not a Glimmerly bundle: nothing changed" >&2
        exit 1
    fi
    # GLIMMERLY_BUILD_DIR names a tree that is already built (the test command's): it is installed
    # as it is. Otherwise build/ is brought up to date first.
    if [ -z "${GLIMMERLY_BUILD_DIR:-}" ]; then
        "$root/scripts/install-deps.sh"
        "$root/scripts/build.sh" "$build"
    elif [ ! -f "$build/cmake_install.cmake" ]; then
        echo "error: $build is not a configured build tree" >&2
        exit 1
    fi

    # Installed beside the final folder and swapped in at once, so that a failed install leaves the
    # previous bundle whole and a running agent keeps its own (deleted) program file.
    local parent
    parent="$(dirname -- "$dir")"
    mkdir -p -- "$parent"
    staging="$(mktemp -d "$parent/.glimmerly-bundle.XXXXXX")"
    trap 'rm -rf -- "$staging" "$staging.old"' EXIT  # $staging is global: the trap runs after return
    cmake --install "$build" --prefix "$staging" --strip >/dev/null
    chmod 755 "$staging"
    if [ -e "$dir" ]; then mv -- "$dir" "$staging.old"; fi
    mv -- "$staging" "$dir" || { [ -e "$staging.old" ] && mv -- "$staging.old" "$dir"; exit 1; }

    mkdir -p -- "$(dirname -- "$launcher")"
    local line icon
    icon="$(string_value "$dir/share/icons/hicolor/scalable/apps/$id.svg")"
    while IFS= read -r line; do
        case "$line" in
            "Exec=glimmerly") printf 'Exec=%s\n' "$exec_program" ;;
            "Exec=glimmerly "*) printf 'Exec=%s %s\n' "$exec_program" "${line#Exec=glimmerly }" ;;
            Icon=*) printf 'Icon=%s\n' "$icon" ;;
            *) printf '%s\n' "$line" ;;
        esac
    done <"$dir/share/applications/$id.desktop" >"$launcher.tmp"
    mv -- "$launcher.tmp" "$launcher"
    # KWin trusts the program whose path is the entry's whole Exec value, compared as written (not
    # quoted): the bundle's final place.
    local entry
    for entry in "$kwin_entry" "$dir/share/applications/$kwin_entry_name"; do
        while IFS= read -r line; do
            case "$line" in
                Exec=*) printf 'Exec=%s\n' "$(string_value "$program")" ;;
                *) printf '%s\n' "$line" ;;
            esac
        done <"$dir/share/applications/$kwin_entry_name" >"$entry.tmp"
        mv -- "$entry.tmp" "$entry"
    done

    # The command: a link of ours (or of an earlier bundle) is replaced; another program of that
    # name is left alone.
    if [ -d "$(dirname -- "$command_link")" ]; then
        if [ -L "$command_link" ] || [ ! -e "$command_link" ]; then
            ln -sfn -- "$program" "$command_link"
            echo "command: $command_link"
        else
            echo "warning: $command_link is another program: the command glimmerly is not linked" >&2
        fi
    fi

    local missing
    missing="$(ldd "$program" 2>/dev/null | awk '/not found/ { print $1 }' || true)"
    if [ -n "$missing" ]; then
        echo "warning: Glimmerly is installed but these libraries are missing:" $missing >&2
        echo "         install them with scripts/install-deps.sh (or the Debian package's dependencies)" >&2
    fi
    echo "Glimmerly $("$program" --version | sed 's/^Glimmerly //') installed in $dir"
    echo "launcher: $launcher"
}

uninstall_bundle() {
    local removed=0
    if [ -e "$dir" ]; then
        if ! is_bundle "$dir"; then
            echo "error: $dir is not a Glimmerly bundle: nothing removed" >&2
            exit 1
        fi
        rm -rf -- "$dir"
        prune_empty "$(dirname -- "$dir")"
        removed=1
    fi
    if [ -L "$command_link" ] && [ "$(readlink -- "$command_link")" = "$program" ]; then
        rm -f -- "$command_link"
        removed=1
    fi
    local file
    for file in "$launcher" "$kwin_entry" "$autostart"; do
        if names_bundle "$file"; then
            rm -f -- "$file"
            prune_empty "$(dirname -- "$file")"
            removed=1
        fi
    done
    if [ "$removed" = 1 ]; then
        echo "Glimmerly removed from $dir (settings and log kept)"
    else
        echo "no Glimmerly bundle in $dir"
    fi
}

case "$action" in
    install) install_bundle ;;
    uninstall) uninstall_bundle ;;
    *) usage ;;
esac
