#!/usr/bin/env bash
# Kinetar's two set-up commands:
#   ./kinetar.sh run   install what is missing, build, start the program
#   ./kinetar.sh test  install what is missing, build, run every test
# Both are safe to repeat: installed packages and an up-to-date build are kept.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$here/build"

packages=(build-essential cmake qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2)

install_missing() {
  local missing=()
  for pkg in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build [target]: the whole tree (tests, benchmarks, tools), or one target.
build() {
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKINETAR_WERROR=ON >/dev/null
  cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$1"}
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
  exec "$build/kinetar"
}

run_tests() {
  cd "$build"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 --parallel "$(nproc)"
}

case "${1:-}" in
  run) install_missing; build kinetar; run ;;
  test) install_missing; build; run_tests ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
