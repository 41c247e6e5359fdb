#!/bin/sh
# Installs the build into a temporary prefix and starts the installed program as a user would:
# it finds its libraries and its bundle inside the prefix alone, also once the prefix has been
# moved elsewhere, and the desktop finds its entry, valid, and the icon the entry names in the
# hicolor theme; the manual page is the program's own help.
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

entry="$work/prefix/share/applications/com.corvandine.quib.desktop"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" > "$work/validate" 2>&1 || fail "the desktop entry is not valid: $(cat "$work/validate")"
else
    fail "desktop-file-validate is missing (desktop-file-utils, in scripts/packages)"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] || fail "the desktop entry names no icon"
for size in 32x32 48x48 64x64 128x128 256x256; do
    [ -s "$work/prefix/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon $icon in the hicolor theme"
done

page="$work/prefix/share/man/man1/quib.1"
if [ -f "$page" ]; then
    grep -q '^\.TH QUIB 1' "$page" || fail "the manual page has no title"
    for option in 'help' 'list\\-audio\\-devices' 'quick\\-action' 'QUIB_HOME' 'QUIB_AUDIO_OUTPUT'; do
        grep -q "$option" "$page" || fail "the manual page does not name $option"
    done
else
    fail "not installed: share/man/man1/quib.1"
fi
mv "$work/prefix" "$work/moved"
starts "$work/moved"
if ldd "$work/moved/bin/quib" | grep -F "$build" > "$work/ldd"; then fail "uses the build tree: $(cat "$work/ldd")"; fi

[ "$failures" -eq 0 ] || exit 1
echo "the installed program starts"
