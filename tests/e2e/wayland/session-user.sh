# Sourced by the headless session scripts: the checks and the user they have in common.
#   need TOOL...   stops the script when a tool of the session is missing.
#   Then U is the user the session runs as and "${as[@]}" the command prefix that runs a program as
#   U: started as root, the unprivileged WL_USER (default wltest, made on first use), as the
#   desktops refuse root or should not have it; started by anyone else, themselves, with no prefix.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
    done
}
as=()
if [ "$(id -u)" = 0 ]; then
    U=${WL_USER:-wltest}
    id "$U" >/dev/null 2>&1 || useradd -m -s /bin/bash "$U"
    as=(setpriv --reuid="$U" --regid="$U" --init-groups)
else
    U=$(id -un)
fi
