#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests matching $3 (with ctest $1 in the build tree $2) as a user
# whose home holds what a killed program left (a copy of an unsaved
# sequence, offered at the next start) and settings of their own: the tests
# pass, and the home is exactly as it was afterwards.
ctest=$1
build=$2
pattern=$3
user=$HOME/user
state=$user/.local/state/kinetar
mkdir -p "$state" "$user/.config/Kinetar" "$user/.config/Unknown Organization" || exit 1
chmod 700 "$state"
printf '%020d' 0 >"$state/4242.seq"
printf 'taniec.seq' >"$state/4242.name"
: >"$state/4242.lock"
printf '[sequenceView]\ngeometry=@Rect(10 20 300 200)\n' >"$user/.config/Kinetar/Kinetar.conf"
printf '[servoGuard]\nstep=5\n' >"$user/.config/Unknown Organization/Kinetar.conf"

# Every name, its kind, mode, size, time and content.
snapshot() {
    (cd "$user" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}
before=$(snapshot)
env -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR HOME="$user" \
    "$ctest" --test-dir "$build" -R "$pattern" -FA '.*' --output-on-failure --timeout 60 >"$HOME/ctest.log" 2>&1
status=$?
cat "$HOME/ctest.log"
if [ $status -ne 0 ]; then
    echo "the tests failed in a home that holds a leftover copy and settings"
    exit 1
fi
if ! grep -q '100% tests passed' "$HOME/ctest.log"; then
    echo "no test ran"
    exit 1
fi
after=$(snapshot)
if [ "$before" != "$after" ]; then
    echo "the user's home changed:"
    printf '%s\n' "$before" >"$HOME/before"
    printf '%s\n' "$after" >"$HOME/after"
    diff "$HOME/before" "$HOME/after"
    exit 1
fi
echo "the user's home is as it was"
