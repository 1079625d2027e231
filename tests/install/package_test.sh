#!/usr/bin/env bash
# Builds the Debian packages (scripts/package.sh), checks them with lintian,
# installs them on this machine with dpkg, builds the example client
# (tests/install/client) against /usr with find_package(Halvo) and with
# pkg-config, runs both, and removes the packages again. Needs root (or sudo)
# and must find none of the packages installed before it starts.
#   tests/install/package_test.sh [BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build-package}
packages=(halvo-tools libhalvo-dev libhalvo)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! sudo -n true 2>/dev/null; then
        echo "package_test: needs root or password-less sudo to install packages: skipped"
        exit 77
    fi
    sudo="sudo -n"
fi
for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
        echo "package_test: $p is installed already; remove it first (dpkg -r $p) so that the test leaves the machine as it found it" >&2
        exit 1
    fi
done

work=$(mktemp -d)
installed=0
cleanup() {
    if ((installed)); then
        $sudo dpkg --purge "${packages[@]}" >/dev/null || echo "package_test: could not remove ${packages[*]}" >&2
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "== building the packages"
mapfile -t debs < <("$source_dir/scripts/package.sh" "$build" | grep '\.deb$')
((${#debs[@]} == 3)) || { echo "package_test: expected three packages, got: ${debs[*]}" >&2; exit 1; }

echo "== lintian"
# Errors fail; warnings are listed.
status=0
lintian --fail-on error "${debs[@]}" >"$work/lintian.txt" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.txt" || true
((status == 0)) || { echo "package_test: lintian reports errors" >&2; exit 1; }

echo "== installing"
installed=1
$sudo dpkg -i "${debs[@]}"
for f in /usr/bin/halvo /usr/include/halvo/halvo.h /usr/share/man/man1/halvo.1.gz \
         /usr/share/bash-completion/completions/halvo; do
    [ -e "$f" ] || { echo "package_test: the packages did not install $f" >&2; exit 1; }
done
# The manual page renders from where man looks for it.
man -P cat halvo 2>/dev/null | grep -q 'EXIT STATUS' || { echo "package_test: man halvo shows no page" >&2; exit 1; }
pkg-config --exists halvo || { echo "package_test: pkg-config does not find halvo" >&2; exit 1; }

# The settings the client expects (see tests/install/check_install.cmake).
mkdir -p "$work/settings"
cat >"$work/settings/Suite.ini" <<'INI'
[InstallDirs]
PIDDrawingsSysDir=/srv/halvo/sys/Drawings
PIDDrawingsDir=/srv/halvo/user/Drawings
VolModsSysDir=/srv/halvo/sys/VolMods
HelpDir=/srv/halvo/help
INI
printf '[InstallDirs]\nVolModsDir=/srv/halvo/user/VolMods\n' >"$work/settings/Trivo.ini"
printf '[Current]\nProject=North Field\nScenario=Base\n[Directories]\nNorth Field=/srv/projects/North Field\n' \
    >"$work/settings/projects.ini"
run_client() { # the client is linked against /usr alone: no rpath, no LD_LIBRARY_PATH
    env -u LD_LIBRARY_PATH -u HALVO_PRODUCT HALVO_SETTINGS_DIR="$work/settings" "$1" >"$work/out.txt" ||
        { cat "$work/out.txt"; echo "package_test: $1 failed" >&2; exit 1; }
    tail -1 "$work/out.txt"
}

echo "== the client with find_package(Halvo)"
cmake -S "$source_dir/tests/install/client" -B "$work/cmake-client" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake-client" >/dev/null
grep -q '/usr/lib/.*libhalvo' "$work/cmake-client/build.ninja" ||
    { echo "package_test: the CMake client did not link the installed libhalvo" >&2; exit 1; }
run_client "$work/cmake-client/halvo-client"

echo "== the client with pkg-config"
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror -o "$work/pc-client" "$source_dir/tests/install/client/main.cpp" \
    $(pkg-config --cflags --libs halvo)
run_client "$work/pc-client"

echo "== the installed command"
HALVO_SETTINGS_DIR="$work/settings" /usr/bin/halvo locations | grep -q '^SysPIDPath *//*srv/halvo/sys/Drawings$' ||
    { echo "package_test: the installed halvo does not read the settings" >&2; exit 1; }
bash -c 'source /usr/share/bash-completion/completions/halvo && COMP_WORDS=(halvo loc) COMP_CWORD=1 && _halvo &&
         [ "${COMPREPLY[*]}" = locations ]' || { echo "package_test: the installed completion does not complete" >&2; exit 1; }

echo "package_test: the packages install, build and run the client, and are removed again"
