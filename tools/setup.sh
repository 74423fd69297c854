#!/bin/sh
# Installs what the project needs (Debian packages), builds it, and then
# either runs a program or runs every test.
#   tools/setup.sh run [Tamsel|Explore]   build that program alone (build-run,
#                                         no tests or benchmarks) and start it
#   tools/setup.sh test                   build everything with warnings as
#                                         errors (build) and run every test,
#                                         first the foundation and platform
#                                         tests under the thread sanitizer
#                                         (build-tsan)
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set how many jobs run at
# once (default: one per processor).
set -eu
cd "$(dirname "$0")/.."
mode=${1:-test}
program=${2:-Tamsel}

usage() {
  echo "usage: tools/setup.sh run [Tamsel|Explore] | test" >&2
  exit 2
}
case "$mode" in
  run)
    case "$program" in
      Tamsel) entry=adventure/game/main.cpp ;;
      Explore) entry=adventure/explore/main.cpp ;;
      *) usage ;;
    esac
    ;;
  test) ;;
  *) usage ;;
esac

packages=$(cat tools/packages.txt)
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

case "$mode" in
  run)
    # A program is built only once its entry point exists.
    if [ ! -f "$entry" ]; then
      echo "$program is not built yet: its entry point $entry does not exist yet (see README.md, What it does not do)" >&2
      exit 1
    fi
    cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DADV_TESTS=OFF -DADV_BENCH=OFF
    cmake --build build-run -j "$jobs" --target "$program"
    exec "./build-run/$program"
    ;;
  test)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON
    cmake --build build -j "$jobs"
    # The threaded parts (foundation and platform layer) under the thread
    # sanitizer first; any report fails the run.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON -DADV_BENCH=OFF
    cmake --build build-tsan -j "$jobs" --target foundation_tests platform_tests
    for suite in foundation_tests platform_tests; do
      TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" "./build-tsan/tests/$suite" --gtest_brief=1
    done
    # Then every test of the normal build. The window tests open a real SDL
    # window: without a display of our own, they run on a virtual one.
    tests=${CTEST_PARALLEL_LEVEL:-$jobs}
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
      xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        ctest --test-dir build --output-on-failure -j "$tests"
    else
      ctest --test-dir build --output-on-failure -j "$tests"
    fi
    ;;
esac
