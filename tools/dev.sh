#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   tools/dev.sh run  [runner options]   build and run the host runner
#   tools/dev.sh test [--sanitize]       build and run every test
#   tools/dev.sh bench                   build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config ccache zlib1g-dev libminizip-dev libsimpleini-dev
  libcurl4-openssl-dev libtinyxml2-dev libpng-dev libjpeg-dev libwebp-dev libgtest-dev libgmock-dev
  libbenchmark-dev libcpp-httplib-dev openjdk-17-jdk-headless openssl)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null
    apt-get install -y -qq "${missing[@]}" </dev/null
  else
    echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

configure() { # configure <build dir> [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

jobs() { nproc 2>/dev/null || echo 4; }

cmd=${1:-}
shift || true
case "$cmd" in
  run)
    install_packages
    configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_TESTS=OFF
    cmake --build build/release -j "$(jobs)" --target game_runner
    exec build/release/tools/runner/game_runner --assets assets --writable build/release/writable "$@"
    ;;
  test)
    dir=build/test
    args=(-DCMAKE_BUILD_TYPE=Debug)
    if [ "${1:-}" = "--sanitize" ]; then dir=build/sanitize; args+=(-DGAME_SANITIZE=ON); shift; fi
    install_packages
    configure "$dir" "${args[@]}" -DGAME_BUILD_BENCH=OFF
    cmake --build "$dir" -j "$(jobs)"
    cd "$dir"
    exec ctest --output-on-failure -j "$(jobs)" --timeout 300 "$@"
    ;;
  bench)
    install_packages
    configure build/bench -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF
    cmake --build build/bench -j "$(jobs)"
    for b in build/bench/bench/bench_*; do "$b" "$@"; done
    ;;
  *)
    echo "usage: tools/dev.sh run|test [--sanitize]|bench" >&2
    exit 2
    ;;
esac
