#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for The Talvane, builds it, and runs it or its tests.
#
#   scripts/build.sh run    install what is missing, build, start the program
#   scripts/build.sh test   install what is missing, build, run every test (also under
#                           AddressSanitizer and UndefinedBehaviorSanitizer)
#   scripts/build.sh bench  build and run the benchmarks
#   scripts/build.sh web    build the browser edition: build-web/web/ (the page as static
#                           files) and build-web/talvane.html (one file that works offline)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation xvfb xauth xdotool imagemagick poppler-utils
    clang libclang-rt-14-dev clang-format
    libsodium-dev
    emscripten chromium
)
# node comes with emscripten; npm (for the browser tests' pinned puppeteer-core) only where a
# node installed otherwise did not bring its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {  # build-dir, extra cmake arguments...
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}

# Under the sanitizers every finding fails the run: UB halts, and leaks are reported except
# those inside the system libraries listed in tests/lsan.supp.
sanitizer_env=(
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1"
    "LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

fuzz_targets=(talvane_datafile_fuzzer talvane_inspect_fuzzer talvane_load_experiment_fuzzer
              talvane_conditions_fuzzer talvane_exercise_fuzzer)

# Builds the fuzz targets with clang and runs each for a while on its own copy of fuzz/corpus
# (libFuzzer adds what it finds to the folder it is given, never to the repository). Fails
# when a target finds an input that breaks it; the input is kept and its path shown.
fuzz_briefly() {  # seconds per target
    local dir=$root/build-fuzz work failed=0
    CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DTALVANE_FUZZ=ON -DTALVANE_GUI=OFF \
        -DTALVANE_SANITIZE=ON -DTALVANE_BENCHMARKS=OFF >/dev/null
    cmake --build "$dir" -j "$jobs" --target "${fuzz_targets[@]}"
    work=$(mktemp -d)
    for target in "${fuzz_targets[@]}"; do
        dict=$root/fuzz/header.dict
        if [ "$target" = talvane_conditions_fuzzer ]; then dict=$root/fuzz/conditions.dict; fi
        mkdir -p "$work/$target/corpus" "$work/$target/tmp"
        cp "$root"/fuzz/corpus/* "$work/$target/corpus/"
        echo "Fuzzing $target for $1 s"
        if (cd "$work/$target" && env "${sanitizer_env[@]}" TMPDIR="$work/$target/tmp" \
            "$dir/fuzz/$target" -max_total_time="$1" -max_len=8192 -timeout=20 \
            -rss_limit_mb=2048 -dict="$dict" -print_final_stats=1 \
            -artifact_prefix="$work/$target/" corpus >"$work/$target/log" 2>&1); then
            grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/$target/log"
        else
            tail -n 60 "$work/$target/log"
            echo "$target failed; the input that broke it is in $work/$target/" >&2
            failed=1
        fi
    done
    [ "$failed" -eq 0 ] && rm -rf "$work"
    return "$failed"
}

# The browser edition, built with emscripten in build-web; its tests (the core's under node,
# the records against the native talvane-cli's, the page in headless Chromium) are registered
# there when the native build exists.
build_web() {
    local acorn native=()
    # emcc's optimiser runs in node and needs Debian's node modules (acorn) on its path.
    acorn=$(dpkg -L node-acorn | grep -m1 '/acorn$')
    export NODE_PATH=${acorn%/acorn}
    [ -x "$root/build/src/talvane-cli" ] && native=(-DTALVANE_NATIVE_CLI="$root/build/src/talvane-cli")
    (cd "$root/tests/web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    emcmake cmake -S "$root" -B "$root/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DTALVANE_CHROMIUM="$(command -v chromium)" "${native[@]}" >/dev/null
    cmake --build "$root/build-web" -j "$jobs"
}

case "${1:-}" in
run)
    install_packages
    configure_and_build "$root/build"
    if [ -x "$root/build/src/talvane" ]; then
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
            echo "The Talvane needs a graphical display, and none was found (DISPLAY is not set)." \
                 "To run it without one: xvfb-run -a $root/build/src/talvane" >&2
            exit 1
        fi
        exec "$root/build/src/talvane"
    fi
    # Without the window, a demonstration run of the command-line tool.
    out=$(mktemp -d)/demo.qel
    "$root/build/src/talvane-cli" run --out "$out" --stimulus nerve --sweeps 3
    "$root/build/src/talvane-cli" info "$out"
    ;;
test)
    install_packages
    configure_and_build "$root/build"
    (cd "$root/build" && ctest --output-on-failure -j "$jobs")
    build_web
    (cd "$root/build-web" && ctest --output-on-failure -j "$jobs")
    configure_and_build "$root/build-sanitize" -DTALVANE_SANITIZE=ON -DTALVANE_BENCHMARKS=OFF \
        -DCMAKE_BUILD_TYPE=Debug
    (cd "$root/build-sanitize" && env "${sanitizer_env[@]}" ctest --output-on-failure -j "$jobs")
    fuzz_briefly 20
    ;;
web)
    install_packages
    build_web
    echo "The page: $root/build-web/talvane.html (one file) and $root/build-web/web/ (static files)"
    ;;
bench)
    install_packages
    configure_and_build "$root/build" -DCMAKE_BUILD_TYPE=Release
    for b in "$root"/build/bench/talvane_*_bench; do
        "$b" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
    done
    # The browser edition in headless Chromium: the page's start and a Fast series.
    build_web
    node "$root/bench/web/page-bench.mjs" "$root/build-web/talvane.html" "$(command -v chromium)"
    ;;
*)
    echo "usage: scripts/build.sh run|test|bench|web" >&2
    exit 2
    ;;
esac
