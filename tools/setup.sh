#!/bin/sh
# Installs what the project needs (Debian packages), builds it, and then
# either runs the program or runs every test.
#   tools/setup.sh run [Tamsel|Explore]   build and start a program
#   tools/setup.sh test                   build and run all tests, then the
#                                         foundation and platform tests under
#                                         the thread sanitizer (build-tsan)
set -eu
cd "$(dirname "$0")/.."
mode=${1:-test}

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

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

case "$mode" in
  run)
    program=${2:-Tamsel}
    path="./build/adventure/$( [ "$program" = Explore ] && echo explore || echo game )/$program"
    if [ ! -x "$path" ]; then
      echo "$program is not built yet (see README.md, What it does not do)" >&2
      exit 1
    fi
    exec "$path"
    ;;
  test)
    # The window tests open a real SDL window: without a display of our own,
    # run them on a virtual one.
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
      xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        ctest --test-dir build --output-on-failure -j "$jobs"
    else
      ctest --test-dir build --output-on-failure -j "$jobs"
    fi
    # The threaded parts (foundation and platform layer) once more under the
    # thread sanitizer; any report fails the run.
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTSAN=ON -DADV_BENCH=OFF
    cmake --build build-tsan -j "$jobs" --target foundation_tests platform_tests
    for suite in foundation_tests platform_tests; do
      TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "./build-tsan/tests/$suite" --gtest_brief=1
    done
    ;;
  *)
    echo "usage: tools/setup.sh run [Tamsel|Explore] | test" >&2
    exit 2
    ;;
esac
