#!/bin/sh
# Installs the build into a temporary prefix and starts the installed program as a user would:
# it finds its libraries and its bundle inside the prefix alone, also once the prefix has been
# moved elsewhere, and the desktop finds its entry.
# Usage: Tests/tools/install-tests.sh CMAKE BUILD_FOLDER
set -eu

cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Nothing of the build tree may help the installed program.
unset QUIB_BUNDLE LD_LIBRARY_PATH

# starts PREFIX: the installed program answers --version with its bundle's version, and
# nothing else.
starts() {
    if ! "$1/bin/quib" --version > "$work/stdout" 2> "$work/stderr"; then
        fail "$1/bin/quib --version: $(cat "$work/stderr")"
        return
    fi
    grep -qx 'quib [0-9][0-9.]*' "$work/stdout" || fail "$1/bin/quib --version said: $(cat "$work/stdout")"
    [ ! -s "$work/stderr" ] || fail "$1/bin/quib --version complained: $(cat "$work/stderr")"
}

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
for file in bin/quib share/applications/com.corvandine.quib.desktop share/quib/Resources/Info.plist \
            share/quib/Resources/quibDefaultTheme.bundle/Info.plist; do
    [ -f "$work/prefix/$file" ] || fail "not installed: $file"
done
starts "$work/prefix"
mv "$work/prefix" "$work/moved"
starts "$work/moved"
if ldd "$work/moved/bin/quib" | grep -F "$build" > "$work/ldd"; then fail "uses the build tree: $(cat "$work/ldd")"; fi

[ "$failures" -eq 0 ] || exit 1
echo "the installed program starts"
