#!/usr/bin/env bash
# Everything a fresh Debian 12 machine needs, from packages to a running program or a full
# test run. Run as root (packages are installed with apt-get).
#   scripts/build.sh run    install what is missing, build (with the benchmark and demo
#                           programs) in build/, start Orvalon
#   scripts/build.sh test   install what is missing, check the sources' formatting, build in
#                           build-test/, run every test, again under AddressSanitizer/UBSan
#                           in build-asan/, then build, install, start and remove the Debian
#                           package
# Each command has its own build folder and sets every option, so they run in either order.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(
    cmake ninja-build g++ ccache pkg-config procps dpkg-dev file
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev libqt6opengl6-dev
    firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
    libsodium-dev libgtest-dev libgmock-dev libbenchmark-dev libxlsxwriter-dev libx11-dev
    libqscintilla2-qt6-dev
    python3 libxml2-utils appstream desktop-file-utils
)
# Only the tests need these: the example database the workbench is tested on, the programs
# that read our exports back as a user's would (PDF pages, a spreadsheet, a browser), and the
# formatter the sources are checked with.
test_packages=(firebird3.0-examples poppler-utils libreoffice-calc-nogui chromium clang-format)

policy_file=/usr/sbin/policy-rc.d

install_packages() { # extra packages...
    local missing=()
    for p in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # The server package must not start the machine's Firebird service while it installs; the
    # tests run a private server of their own.
    local made_policy=false
    if [ ! -e "$policy_file" ]; then
        printf '#!/bin/sh\nexit 101\n' >"$policy_file"
        chmod +x "$policy_file"
        made_policy=true
        trap 'rm -f "$policy_file"' EXIT
    fi
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
    if $made_policy; then
        rm -f "$policy_file"
        trap - EXIT
    fi
}

configure_and_build() { # build-dir, cmake arguments...
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DORV_WERROR=ON "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

run_tests() { # build-dir, log name, label for the summary, extra ctest arguments...
    local dir=$1 log="$1/$2" label=$3
    shift 3
    set +e
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --output-on-failure --no-tests=error \
        --parallel "$(nproc)" --timeout 900 "$@" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    set -e
    summary+="== $label ==\n$(grep -E 'tests passed|tests failed|No tests were found|Total Test time' "$log")\n"
    return "$rc"
}

if [ "${1:-}" = test ]; then
    install_packages "${test_packages[@]}"
else
    install_packages
fi
ccache --max-size=5G >/dev/null 2>&1 || true
# Paths relative to the checkout let checkouts in different folders (CI runs each in a folder
# of its own) share compiled objects; the debug information may then name another checkout.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

case "${1:-}" in
run)
    configure_and_build build -DORV_BUILD_GUI=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=ON \
        -DORV_BUILD_DEMOS=ON -DORV_SANITIZE=OFF
    exec build/src/app/orvalon
    ;;
test)
    summary=""
    status=0
    # Every tracked source as clang-format (.clang-format at the top) writes it.
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t sources < <(git -C "$root" ls-files -- '*.cpp' '*.h')
    else
        mapfile -t sources < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
    fi
    if clang-format --dry-run --Werror "${sources[@]}"; then
        summary+="== format ==\n${#sources[@]} files formatted\n"
    else
        summary+="== format ==\nclang-format: files not formatted (clang-format -i FILE)\n"
        status=1
    fi
    # Line tables only (-g1): backtraces keep their files and lines, the package is stripped
    # anyway, and objects compile a quarter faster than with full debug information.
    configure_and_build build-test -DORV_BUILD_GUI=ON -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF \
        -DORV_BUILD_DEMOS=OFF -DORV_SANITIZE=OFF \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    run_tests build-test ctest.log "build" || status=1
    configure_and_build build-asan -DORV_BUILD_GUI=ON -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF \
        -DORV_BUILD_DEMOS=OFF -DORV_SANITIZE=ON
    # A few tests of the embedded Firebird engine pass and then make LeakSanitizer's exit check
    # crash in its own tracer ("Tracer caught signal 11"), only when ctest runs them; the cause
    # is not found. They run on their own with address and undefined-behaviour checks but
    # without the leak check.
    lone='^(FbEmbeddedTest[.]ErrorsCarryFirebirdsOwnMessage|Boxes/CubeLoadRunnerTest[.].*)$'
    export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 run_tests build-asan ctest.log \
        "AddressSanitizer/UBSan build (assertions on)" -E "$lone" || status=1
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 run_tests build-asan ctest-no-leak-check.log \
        "AddressSanitizer/UBSan build, tests without the leak check" -R "$lone" || status=1
    # The package is built from the tested build: installed, started once, removed again.
    set +e
    "$root/scripts/package-check.sh" "$root/build-test" 2>&1 | tee build-test/package-check.log
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    set -e
    summary+="== Debian package ==\n$(tail -n 1 build-test/package-check.log)\n"
    printf '\n%b' "$summary"
    exit $status
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
