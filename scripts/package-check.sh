#!/usr/bin/env bash
# Builds the Debian package, installs it, starts the installed program once and removes the
# package again. Run as root:
#   scripts/package-check.sh BUILD_DIR
# BUILD_DIR is a build folder the caller has configured (any options; tests off is enough).
# A folder without a build is configured here, with tests and benchmarks off.
#
# The installed program runs offscreen with a home, data, configuration and runtime folder
# of its own, so nothing of the user's is read or changed. The package is always removed
# again, whatever happens; the last line printed says whether the check passed.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1")
package=orvalon
program=/usr/bin/orvalon
start_timeout=60 # seconds for the configuration database to appear
stop_timeout=10  # seconds for the program to end after SIGTERM

verdict=""
work=""
program_pid=""
installing=false # set just before the install: only then is the package ours to remove

fail() {
    verdict="package check FAILED: $*"
    exit 1
}

package_state() { # installed, config-files, half-installed, ... or empty when unknown
    dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true
}

finish() {
    local status=$?
    trap - ERR
    set +e
    if [[ -n $program_pid ]] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid"
        wait "$program_pid" 2>/dev/null
    fi
    local state
    state=$(package_state)
    if $installing && [[ -n $state && $state != not-installed ]]; then
        if ! apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$package" >>"$work/apt.log" 2>&1; then
            tail -n 20 "$work/apt.log" >&2
            verdict="package check FAILED: could not remove the package $package; remove it by hand"
            status=1
        fi
    fi
    if [[ $status -ne 0 && -s $work/orvalon.log ]]; then
        echo "--- output of $program:" >&2
        tail -n 40 "$work/orvalon.log" >&2
    fi
    [[ -n $work ]] && rm -rf "$work"
    if [[ $status -eq 0 ]]; then
        echo "package check passed"
    else
        echo "${verdict:-package check FAILED (exit status $status)}"
    fi
    exit "$status"
}

on_error() {
    [[ -n $verdict ]] || verdict="package check FAILED: '$BASH_COMMAND' (line $1) failed"
}

[[ $(id -u) -eq 0 ]] || fail "must run as root (it installs the package)"
# Never remove a copy that someone installed for real.
state=$(package_state)
[[ -z $state || $state == not-installed ]] ||
    fail "$package is already installed ($state); remove it first"

work=$(mktemp -d /tmp/orvalon-package-check.XXXXXX)
chmod 755 "$work" # apt reads the package file as its own user
trap finish EXIT
trap 'on_error $LINENO' ERR
trap 'verdict="package check FAILED: interrupted"; exit 1' INT TERM HUP

echo "== building the package in $build"
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF
fi
rm -f "$build/${package}"_*.deb
cmake --build "$build" --target package
debs=("$build/${package}"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single $package package in $build"
deb=$work/$(basename "${debs[0]}")
cp "${debs[0]}" "$deb"
chmod 644 "$deb"

echo "== checking what $(basename "$deb") holds"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/orvalon /usr/bin/orvalon-cli /usr/share/applications/org.orvalon.Orvalon.desktop \
    /usr/share/metainfo/org.orvalon.Orvalon.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.orvalon.Orvalon.svg \
    /usr/share/icons/hicolor/48x48/apps/org.orvalon.Orvalon.png \
    /usr/share/man/man1/orvalon-cli.1.gz /usr/share/doc/orvalon/copyright; do
    grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
extra=$(grep -E '^/usr/bin/.' "$work/contents" | grep -vxE '/usr/bin/(orvalon|orvalon-cli)' || true)
[[ -z $extra ]] || fail "the package holds other programs: $extra"
others=$(grep -vE '^/usr/(bin|share)(/|$)|^/$|^/usr/$' "$work/contents" || true)
[[ -z $others ]] || fail "the package holds files outside /usr/bin and /usr/share: $others"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in firebird3.0-server-core libfbclient2 libqt6widgets6; do
    [[ $depends == *"$dependency"* ]] || fail "the package does not depend on $dependency"
done
version=$(dpkg-deb -f "$deb" Version)

echo "== installing"
installing=true
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" \
    >"$work/apt.log" 2>&1 || {
    tail -n 20 "$work/apt.log" >&2
    fail "apt-get install of the package failed"
}
[[ $(package_state) == installed ]] || fail "the package did not install"

echo "== starting $program offscreen"
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
data=$home/.local/share
database=$data/Orvalon/orvalon.dat
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
    "$program" >"$work/orvalon.log" 2>&1 &
program_pid=$!
for ((waited = 0; ; ++waited)); do
    [[ -f $database ]] && break
    kill -0 "$program_pid" 2>/dev/null || {
        exit_status=0
        wait "$program_pid" || exit_status=$?
        program_pid=""
        fail "$program ended (exit status $exit_status) before creating $database"
    }
    ((waited < start_timeout * 10)) || fail "$program made no configuration database in ${start_timeout} s"
    sleep 0.1
done
[[ ! -e /usr/bin/orvalon.dat ]] || fail "$program wrote its configuration database into /usr/bin"
# Past the splash (2 s), so that the signal meets the running main window.
sleep 3
kill -0 "$program_pid" 2>/dev/null || fail "$program ended by itself after start-up"

echo "== ending it with SIGTERM"
kill -TERM "$program_pid"
for ((waited = 0; ; ++waited)); do
    kill -0 "$program_pid" 2>/dev/null || break
    ((waited < stop_timeout * 10)) || fail "$program did not end within ${stop_timeout} s of SIGTERM"
    sleep 0.1
done
exit_status=0
wait "$program_pid" || exit_status=$?
program_pid=""
[[ $exit_status -eq 0 ]] || fail "$program ended with exit status $exit_status after SIGTERM"

echo "== orvalon-cli --version"
cli_version=$(/usr/bin/orvalon-cli --version) || fail "orvalon-cli --version failed"
[[ $cli_version == "orvalon-cli $version" ]] ||
    fail "orvalon-cli --version printed '$cli_version', expected 'orvalon-cli $version'"
echo "$cli_version"

echo "== removing the package"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$package" \
    >>"$work/apt.log" 2>&1 || fail "apt-get purge of the package failed"
state=$(package_state)
[[ -z $state || $state == not-installed ]] || fail "the package is still known to dpkg ($state)"
while read -r file; do
    [[ -d $file ]] || [[ ! -e $file ]] || fail "$file is still there after the purge"
done <"$work/contents"
