#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test (the command after the first argument) with a home and
# config, state and runtime folders of its own, made fresh under the folder
# named first and removed afterwards: no test reads or leaves anything in the
# user's folders (a copy left by a killed program, remembered settings).
base=$1
shift
mkdir -p "$base" || exit 1
own=$(mktemp -d "$base/run-XXXXXX") || exit 1
mkdir -m 700 "$own/home" "$own/config" "$own/state" "$own/runtime" || exit 1
HOME=$own/home
XDG_CONFIG_HOME=$own/config
XDG_STATE_HOME=$own/state
XDG_RUNTIME_DIR=$own/runtime
# The session bus is the runtime folder's, and it has none: nothing reaches
# the user's bus (whose global menu or accessibility service would take hold
# of a test's windows), and a connection fails at once. Without an address
# libdbus would fork to autolaunch a bus for the test's X display; under the
# sanitizers that child can stop for good before it runs anything (another
# thread held the sanitizer's allocator when it forked), and the program
# waiting for its answer never gets to its event loop.
DBUS_SESSION_BUS_ADDRESS=unix:path=$own/runtime/bus
export HOME XDG_CONFIG_HOME XDG_STATE_HOME XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
# Ended from outside (ctest's timeout), the folders still go.
trap 'rm -rf "$own"; exit 143' TERM INT HUP
"$@"
status=$?
rm -rf "$own"
exit $status
