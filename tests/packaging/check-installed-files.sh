#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that an installed Kinetar holds exactly the files it should, each
# where the desktop and man look for it, and nothing else (no tests,
# benchmarks, libraries or headers; the window program and the command
# program in libexec, which bin/kinetar becomes, and the audio module
# beside them):
#   check-installed-files.sh PREFIX      e.g. /usr/local, or usr/ of an unpacked .deb
set -eu

prefix=${1:?usage: check-installed-files.sh PREFIX}
id=io.github.kinetar.Kinetar
png_sizes="16 32 48 64 128 256"

expected_files() {
    echo bin/kinetar
    echo bin/kinetar-robosim
    echo libexec/kinetar/kinetar
    echo libexec/kinetar/command/kinetar
    echo libexec/kinetar/kinetar-audio.so
    echo share/bash-completion/completions/kinetar
    echo share/applications/$id.desktop
    echo share/metainfo/$id.metainfo.xml
    echo share/mime/packages/$id.xml
    echo share/icons/hicolor/scalable/apps/$id.svg
    for size in $png_sizes; do
        echo share/icons/hicolor/${size}x$size/apps/$id.png
    done
    echo share/man/man1/kinetar.1.gz
    echo share/man/man1/kinetar-robosim.1.gz
    echo share/doc/kinetar/copyright
}

failed=0
fail() {
    echo "$prefix: $*" >&2
    failed=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected_files | LC_ALL=C sort >"$work/expected"
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
if ! cmp -s "$work/expected" "$work/installed"; then
    fail "the installed files are not the expected ones (-: missing, +: unexpected):"
    diff -u "$work/expected" "$work/installed" | tail -n +3 | grep '^[-+]' >&2 || true
fi

for program in bin/kinetar bin/kinetar-robosim libexec/kinetar/kinetar libexec/kinetar/command/kinetar; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for page in kinetar kinetar-robosim; do
    [ ! -e "$prefix/share/man/man1/$page.1.gz" ] || gzip -t "$prefix/share/man/man1/$page.1.gz" ||
        fail "share/man/man1/$page.1.gz is not a gzip file"
done

# Each PNG has the size its folder names: width and height are the
# big-endian words at bytes 16 and 20 of the file (the IHDR chunk).
for size in $png_sizes; do
    png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$png" ] || continue
    set -- $(od -An -tu1 -j16 -N8 "$png")
    width=$(($1 << 24 | $2 << 16 | $3 << 8 | $4))
    height=$(($5 << 24 | $6 << 16 | $7 << 8 | $8))
    [ "$width x $height" = "$size x $size" ] || fail "${size}x$size icon is $width x $height"
done

[ "$failed" -eq 0 ] && echo "$prefix: all $(wc -l <"$work/expected") files in place"
exit "$failed"
