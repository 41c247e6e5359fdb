#!/bin/sh
# The layer check: every source of the platform layer, the framework and the program includes
# only its own layer and those below it, and no folders include each other round a circle.
# It reads the include lines as text, so it needs no compiler and no build tree; ctest runs it
# over the source tree, which makes it part of scripts/test.
#
# Usage: tools/layer-check.sh [-x EXCEPTIONS] [ROOT]
#   ROOT           the tree to check; by default the one this script stands in
#   -x EXCEPTIONS  a file of named exceptions to use instead of the table below
#
# A folder is the first level below Platform/, Classes/ or External/ (Classes/iOS/kit belongs
# to Classes/iOS). The layers, lowest first:
#   10  Platform/Foundation
#   11  the other folders of Platform/
#   12  External/Pellucor, the framework: it stands on the platform layer alone, and nothing
#       of the platform layer includes it
#   20  Classes/dsp: the program's own signal-processing kernels
#   30  Classes/core: the model's base and the shared model's parts (mixer, microphone,
#       recorder, sampler, video mixer)
#   40  Classes/DJAudioUnits, QBFilePlayer, audio, effects: the engine and its parts
#   45  Classes/tracks: track loading and analysis, which reads files through the file
#       player's readers; Classes/libraries: the user's recordings, samples and sampler presets
#   50  Classes/decks: the deck and song model, with automix/, sync/, queue/ and history/
#   55  Classes/model: the model's root
#   60  Classes/midi, Classes/controllers
#   70  Classes/iOS: the interface
#   80  Classes/main.cpp: the program's entry
#   Tests/, bench/ and tools/ may include anything; nothing of the layers above includes them.
# The libraries behind platform services (OpenSSL, Qt, FFmpeg, PortAudio, ALSA, libplist, ICU,
# soxr) are included only inside Platform/.
# Folders of one layer may include each other, but never round a circle.
#
# The model's root (DJModel, its view and view state, the controllers that the object factory
# makes to work on the whole model, whatever subsystem they serve, the factory settings and
# the launch) is the named top of the model, the one place that may include from every
# folder below. It has a folder of its own, Classes/model, rather than a list of file names
# inside core/: the check stays a rule on folders, a class added to the root cannot pass for a
# base class, and core/ stays wholly below the decks, the engine and the root it serves.
#
# A named exception is an include that breaks the order and cannot be turned round (by moving
# a class down, or by an interface in the lower layer that the higher one implements). Each is
# one line "file|included path|reason"; an exception that matches no include fails the check,
# so the table never outlives its reason.
set -eu

exceptions() {
    # None today: every include that broke the order was turned round or its class moved.
    cat <<'EOF'
EOF
}

table=
while getopts x: option; do
    case $option in
        x) table=$OPTARG ;;
        *) echo "usage: $0 [-x EXCEPTIONS] [ROOT]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
root=${1:-$(dirname "$0")/..}
cd "$root"

if [ -n "$table" ]; then cat "$table"; else exceptions; fi | LC_ALL=C awk '
function layer(folder, rank, name) { rankOf[folder] = rank; nameOf[folder] = name }

function folderOf(path,   part, n) {
    n = split(path, part, "/")
    if (part[1] == "Classes") return n == 2 ? path : "Classes/" part[2]
    if (part[1] == "Platform" || part[1] == "External") return n == 2 ? part[1] : part[1] "/" part[2]
    return part[1]
}

function parentOf(path) { return match(path, /\/[^\/]*$/) ? substr(path, 1, RSTART - 1) : "" }

# The path with "." and ".." taken out; empty when it climbs out of the tree.
function normalized(path,   part, n, i, k, out) {
    n = split(path, part, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == "..") { if (k == 0) return ""; k--; continue }
        kept[++k] = part[i]
    }
    out = ""
    for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
    return out
}

# The file of the tree that an include names, or empty for a header from outside the tree.
function included(file, name, quoted,   first, path) {
    first = name
    sub(/\/.*/, "", first)
    if (first in topFolder) return normalized(name)
    if (first == "Pellucor") return normalized("External/Pellucor/" name)
    if (!quoted) return ""
    path = normalized(parentOf(file) "/" name)
    return (path in inTree) ? path : ""
}

function fail(message) { print message; failures++ }

function checkFile(file,   folder, line, number, name, quoted, target, to, key, source) {
    folder = folderOf(file)
    if (!(folder in rankOf)) {
        if (!(folder in unplaced)) fail(file ": " folder " stands in no layer of the order in tools/layer-check.sh")
        unplaced[folder] = 1
        return
    }
    number = 0
    while ((getline line < file) > 0) {
        number++
        if (line !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
        name = line
        sub(/^[ \t]*#[ \t]*include[ \t]*/, "", name)
        quoted = substr(name, 1, 1) == "\""
        name = substr(name, 2)
        sub(/[">].*$/, "", name)
        target = included(file, name, quoted)
        if (target == "" && !quoted && folder !~ /^Platform\// && name ~ platformOnly) {
            source = line
            sub(/^[ \t]+/, "", source)
            fail(file ":" number ": " source ": only the platform layer uses this library; call the platform function that wraps it")
            continue
        }
        if (target == "") continue
        to = folderOf(target)
        if (to == folder) continue
        crossings++
        source = line
        sub(/^[ \t]+/, "", source)
        sub(/[ \t]+$/, "", source)
        source = file ":" number ": " source
        key = file "|" name
        if (key in reasonOf) {
            used[key]++
            if (!(to in rankOf) || rankOf[to] > rankOf[folder]) continue
            fail(source ": the named exception is not needed, the include keeps the order; remove it")
            continue
        }
        if (!(to in rankOf)) { fail(source ": " to " stands in no layer of the order"); continue }
        if (rankOf[to] > rankOf[folder]) {
            fail(source ": " folder " (" nameOf[folder] ") may not include " to " (" nameOf[to] "), a higher layer")
            continue
        }
        if (!((folder, to) in witness)) {
            witness[folder, to] = source
            next_[folder] = next_[folder] " " to
            if (!(folder in seen)) { seen[folder] = 1; folders[++folderCount] = folder }
        }
    }
    close(file)
}

# Depth first over the folders; an include back to a folder on the path closes a circle.
function visit(folder, depth,   list, n, i, to, k, path, lines) {
    state[folder] = "open"
    onPath[depth] = folder
    n = split(next_[folder], list, " ")
    for (i = 1; i <= n; i++) {
        to = list[i]
        if (!(to in state)) { visit(to, depth + 1); continue }
        if (state[to] != "open") continue
        for (k = depth; onPath[k] != to; k--) {}
        path = to
        lines = ""
        for (; k <= depth; k++) {
            path = path " -> " (k < depth ? onPath[k + 1] : to)
            lines = lines "\n  " witness[onPath[k], k < depth ? onPath[k + 1] : to]
        }
        fail("folder circle: " path lines)
    }
    state[folder] = "closed"
}

BEGIN {
    layer("Platform/Foundation", 10, "platform foundation")
    layer("Platform/Audio", 11, "platform"); layer("Platform/RealTime", 11, "platform")
    layer("Platform/MIDI", 11, "platform")
    layer("Platform/UI", 11, "platform"); layer("Platform/GL", 11, "platform")
    layer("Platform/Media", 11, "platform"); layer("Platform/Net", 11, "platform")
    layer("Platform/Services", 11, "platform")
    layer("External/Pellucor", 12, "framework")
    layer("Classes/dsp", 20, "signal-processing kernels")
    layer("Classes/core", 30, "model base")
    layer("Classes/DJAudioUnits", 40, "engine"); layer("Classes/QBFilePlayer", 40, "engine")
    layer("Classes/audio", 40, "engine"); layer("Classes/effects", 40, "engine")
    layer("Classes/tracks", 45, "track loading and analysis")
    layer("Classes/libraries", 45, "user libraries")
    layer("Classes/decks", 50, "deck and song model")
    layer("Classes/model", 55, "model root")
    layer("Classes/midi", 60, "control"); layer("Classes/controllers", 60, "control")
    layer("Classes/iOS", 70, "interface")
    layer("Classes/main.cpp", 80, "program entry")
    layer("Tests", 100, "tests"); layer("bench", 100, "benchmarks"); layer("tools", 100, "tools")
    # Libraries that serve platform services, used inside Platform/ alone (the DSP libraries
    # stay with the classes that wrap them).
    platformOnly = "^(openssl/|Q[A-Z][A-Za-z]*$|Qt[A-Za-z]*/|libav[a-z]*/|libsw[a-z]*/|portaudio\\.h$|alsa/|plist/|unicode/|soxr\\.h$)"
    split("Classes Platform External Tests bench tools", names, " ")
    for (i in names) topFolder[names[i]] = 1

    while ((getline line) > 0) {
        if (line ~ /^[ \t]*(#|$)/) continue
        n = split(line, field, "|")
        if (n != 3 || field[3] ~ /^[ \t]*$/) { fail("a named exception needs a file, an included path and a reason: " line); continue }
        reasonOf[field[1] "|" field[2]] = field[3]
        exceptionCount++
    }

    list = "find Platform Classes External -type f 2>/dev/null | LC_ALL=C sort"
    while ((list | getline path) > 0) {
        inTree[path] = 1
        if (path ~ /\.(h|hh|hpp|hxx|c|cc|cpp|cxx|inl|ipp|mm)$/) sources[++sourceCount] = path
    }
    close(list)
    for (i = 1; i <= sourceCount; i++) checkFile(sources[i])
    for (i = 1; i <= folderCount; i++) if (!(folders[i] in state)) visit(folders[i], 0)
    for (key in reasonOf)
        if (!(key in used)) { split(key, field, "|"); fail("the named exception " field[1] " -> " field[2] " matches no include any more; remove it") }

    if (failures) {
        print "layer check: " failures " problem(s). A file includes only its own layer and those below it (the order heads tools/layer-check.sh): move the class to the layer its users need, or give the lower layer an interface that the higher one implements; name an exception, with its reason, only where neither can be."
        exit 1
    }
    printf "layer check: %d sources, %d includes between folders, %d named exception(s); every include keeps the order, no folder circle\n", sourceCount, crossings, exceptionCount
}'
