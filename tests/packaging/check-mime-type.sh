#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the MIME type package the way the desktop reads it: the XML is well
# formed, and a database built from it alone maps *.seq to the sequence type
# with the program's icon.
#   check-mime-type.sh MIME_PACKAGE.xml
set -eu

package=${1:?usage: check-mime-type.sh MIME_PACKAGE.xml}
for tool in xmllint:libxml2-utils update-mime-database:shared-mime-info; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "${tool%%:*} not found (Debian package ${tool#*:}): skipped"
        exit 77
    fi
done

xmllint --noout "$package"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$package" "$work/mime/packages/"
# The database lies where XDG_DATA_DIRS says, as the desktop's own does.
XDG_DATA_DIRS=$work update-mime-database "$work/mime"
check() {
    grep -qx "$1" "$work/mime/$2" || {
        echo "$package: no line \"$1\" in the database's $2:" >&2
        cat "$work/mime/$2" >&2
        exit 1
    }
}
check '50:application/x-kinetar-sequence:\*\.seq' globs2
check 'application/x-kinetar-sequence:io\.github\.kinetar\.Kinetar' icons
echo "$package: *.seq is application/x-kinetar-sequence, with the program's icon"
