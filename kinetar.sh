#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kinetar's set-up commands:
#   ./kinetar.sh run      install what is missing, build the program, start it
#   ./kinetar.sh test     install what is missing, then everything CI checks:
#                         formatting, build, every test, the .deb, and the tests
#                         again under AddressSanitizer + UndefinedBehaviorSanitizer
#   ./kinetar.sh package  install what is missing, build the .deb, print its path
# All are safe to repeat: installed packages and up-to-date builds are kept.
# Each build has a folder of its own, so switching commands rebuilds nothing:
#   build/          test: everything, warnings are errors; its .deb is the one checked
#   build-run/      run: the program alone; a newer compiler's warnings stay warnings
#   build-package/  package: what is installed, nothing else
#   build-asan/     test: the sanitizer build (the asan preset)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/build"
run_build="$here/build-run"
package_build="$here/build-package"
jobs="$(nproc)"

# The Debian packages each command needs.
# libudev-dev: the serial ports the system has (pkg-config finds it); libxcb1-dev: another
# program's clipboard text, its size asked for first; qt6-translations-l10n: Qt's own texts in Polish;
# qt6-multimedia-dev and GStreamer's plugins: songs decoded (WAV, Ogg Vorbis; FLAC, MP3); libqm-dsp-dev:
# their beats.
run_packages=(build-essential cmake pkg-config qt6-base-dev libgl-dev libudev-dev libxcb1-dev fonts-dejavu-core
  fonts-liberation2 qt6-translations-l10n qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libqm-dsp-dev)
# The program's texts in English, built in: Qt Linguist's tools and their CMake package.
run_packages+=(qt6-l10n-tools qt6-tools-dev)
# dpkg-dev for the package's dependencies (dpkg-shlibdeps), file for CPack to find the binaries.
package_packages=("${run_packages[@]}" dpkg-dev file)
# The checkers of the desktop files, MIME type and manual pages; tests and benchmarks (Qt
# Charts for the sequence view benchmark's references; its CMake package also needs
# libqt6opengl6-dev when recommends are not installed); a virtual display with a window
# manager for the tests of how windows stack; GStreamer's tool to encode the tests' songs as FLAC, Ogg
# and MP3, and aubio's tools, the beat tracking benchmark's reference; a sound server with a
# null sink and its recorder for the song heard in step with the rehearsal; lld, which links the
# dozens of test executables in a fraction of GNU ld's time, and ninja-build, which runs the builds
# (any build uses them where they are installed).
test_packages=("${package_packages[@]}" libgtest-dev libbenchmark-dev qt6-charts-dev libqt6opengl6-dev clang-format
  desktop-file-utils appstream libxml2-utils shared-mime-info groff-base xvfb openbox xdotool x11-utils
  gstreamer1.0-tools aubio-tools pulseaudio pulseaudio-utils lld ninja-build)

# The processor time (user + system) of this script's finished child
# processes, in seconds: fields 16 and 17 of /proc/PID/stat, in clock ticks.
children_cpu() {
  local stat
  read -r -a stat </proc/$$/stat
  echo "$(((stat[15] + stat[16]) / $(getconf CLK_TCK)))"
}

# step NAME COMMAND...: runs one step and prints how long it took, and its
# processor time, which tells whether the machine was shared.
step() {
  local name="$1" start="$SECONDS" cpu_start
  cpu_start="$(children_cpu)"
  shift
  "$@"
  printf '== %-13s %4d s (processor time %d s)\n' "$name" "$((SECONDS - start))" "$(($(children_cpu) - cpu_start))"
}

install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# generator_for FOLDER: Ninja for a new build folder where it is installed
# (it keeps both cores busy with less overhead than make's per-target steps);
# a folder made before keeps the generator it was made with.
generator_for() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    echo "-GNinja"
  fi
}

# build_in FOLDER TARGET CMAKE_OPTIONS...: configures (a no-op when nothing
# changed) and builds TARGET, or everything for "all".
build_in() {
  local folder="$1" target="$2"
  shift 2
  cmake -S "$here" -B "$folder" $(generator_for "$folder") -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$folder" --parallel "$jobs" --target "$target"
}

build_program() {
  build_in "$run_build" kinetar -DKINETAR_WERROR=OFF -DKINETAR_TESTS=OFF -DKINETAR_BENCH=OFF
}

build_everything() {
  build_in "$build" all -DKINETAR_WERROR=ON
}

run() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'MSG'
Kinetar is built, but there is no display to show its window on.
Start it from a desktop session, or give it a virtual display:
    sudo apt-get install xvfb && xvfb-run ./kinetar.sh run
or over SSH with X forwarding:  ssh -X this-machine, then ./kinetar.sh run
MSG
    exit 1
  fi
  exec "$run_build/bin/kinetar"
}

# The C++ files in the repository, as the repository's .clang-format wants them.
check_format() (
  local format=clang-format
  command -v clang-format-14 >/dev/null && format=clang-format-14 # the version the style was set with
  cd "$here"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
  fi | xargs -0 "$format" --dry-run --Werror
)

run_tests() {
  (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 --parallel "$jobs")
}

# Builds the .deb and prints its path (in $deb as well).
deb=""
build_package() {
  rm -f "$package_build"/packages/kinetar_*.deb
  build_in "$package_build" package -DKINETAR_WERROR=OFF -DKINETAR_TESTS=OFF -DKINETAR_BENCH=OFF
  found_package "$package_build"
}

# The .deb of the tree the tests have just passed in: the same build type and
# the same installed files, so nothing is compiled a second time.
package_tested_build() {
  rm -f "$build"/packages/kinetar_*.deb
  cmake --build "$build" --parallel "$jobs" --target package
  found_package "$build"
}

found_package() {
  deb="$(echo "$1"/packages/kinetar_*.deb)"
  [ -f "$deb" ] || { echo "no package was made in $1/packages" >&2; return 1; }
  echo "$deb"
}

# Unpacks the .deb and checks that every file lies where it belongs, that it
# holds nothing else, and that it depends on no build tool.
check_package() (
  root="$(mktemp -d)"
  trap 'rm -rf "$root"' EXIT
  dpkg-deb -x "$deb" "$root"
  outside="$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
  [ -z "$outside" ] || { echo "$deb: files outside /usr: $outside" >&2; exit 1; }
  sh "$here/tests/packaging/check-installed-files.sh" "$root/usr"

  depends="$(dpkg-deb -f "$deb" Depends)"
  echo "Depends: $depends"
  echo "$depends" | grep -q 'libqt6widgets6' || { echo "$deb: Depends lacks the Qt libraries" >&2; exit 1; }
  echo "$depends" | grep -q 'libudev1' || { echo "$deb: Depends lacks libudev1" >&2; exit 1; }
  echo "$depends" | grep -q 'qt6-translations-l10n' || { echo "$deb: Depends lacks Qt's translations" >&2; exit 1; }
  build_tools="$(echo "$depends" | tr ',|' '\n\n' | sed -e 's/(.*//' -e 's/:.*//' -e 's/[[:space:]]//g' |
    grep -E -- '-dev$|^(build-essential|cmake|make|ninja-build|pkg-config|pkgconf|dpkg-dev|gcc|g\+\+|cpp|clang|clang-format)(-[0-9.]+)?$' || true)"
  [ -z "$build_tools" ] || { echo "$deb: build tools among the dependencies: $build_tools" >&2; exit 1; }
)

# The sanitizer build: what the tests need, compiled as a unity build
# (CMakePresets.json, preset asan).
build_sanitizer_tests() (
  cd "$here"
  cmake --preset asan $(generator_for "$here/build-asan") >/dev/null
  cmake --build --preset asan --parallel "$jobs"
)

run_sanitizer_tests() (
  cd "$here"
  ctest --preset asan --timeout 300 --parallel "$jobs"
)

case "${1:-}" in
  run)
    step packages install_missing "${run_packages[@]}"
    step build build_program
    run
    ;;
  test)
    start="$SECONDS"
    step packages install_missing "${test_packages[@]}"
    step format check_format
    step build build_everything
    step tests run_tests
    step package package_tested_build
    step package-check check_package
    step asan-build build_sanitizer_tests
    step asan-tests run_sanitizer_tests
    printf '== %-13s %4d s (processor time of all steps: %d s on %d cores)\n' "all" "$((SECONDS - start))" "$(children_cpu)" "$jobs"
    ;;
  package)
    step packages install_missing "${package_packages[@]}"
    step package build_package
    ;;
  *) echo "usage: $0 run|test|package" >&2; exit 2 ;;
esac
