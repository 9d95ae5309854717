#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs, from packages to a running program or a full
# test run. Run as root (packages are installed with apt-get).
#   scripts/build.sh run    install what is missing, build, start Orvalon
#   scripts/build.sh test   install what is missing, build, run every test (also under
#                           AddressSanitizer/UBSan for the engines)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(
    cmake ninja-build g++ ccache pkg-config procps
    qt6-base-dev qt6-base-dev-tools libgl-dev
    firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
    libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # The server package must not try to start a service while it installs.
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d
        chmod +x /usr/sbin/policy-rc.d
        trap 'rm -f /usr/sbin/policy-rc.d' EXIT
    fi
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() { # build-dir, extra cmake arguments...
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

run_tests() { # build-dir, label for the summary
    local dir=$1 label=$2 log
    log="$dir/ctest.log"
    set +e
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 900 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    set -e
    summary+="== $label ==\n$(grep -E 'tests passed|tests failed|Total Test time' "$log")\n"
    return "$rc"
}

install_packages
ccache --max-size=5G >/dev/null 2>&1 || true
if [[ "${CI:-}" == true ]]; then
    # CI checks out each run in a folder of its own; paths relative to the checkout let the
    # runs share compiled objects (the debug information may then name another checkout).
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi

case "${1:-}" in
run)
    configure_and_build build -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF
    exec build/src/app/orvalon
    ;;
test)
    summary=""
    status=0
    configure_and_build build -DORV_WERROR=ON
    run_tests build "build" || status=1
    configure_and_build build-asan -DORV_WERROR=ON -DORV_SANITIZE=ON -DORV_BUILD_GUI=OFF \
        -DORV_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_tests build-asan "AddressSanitizer/UBSan build (engines)" || status=1
    printf '\n%b' "$summary"
    exit $status
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
