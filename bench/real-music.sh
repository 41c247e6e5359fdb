#!/bin/sh
# The analysis on real music nobody here made: the game-music packages of Debian, installed by
# this script (their audio is never copied into the tree). Prints, per track, the program's
# tempo, key and loudness beside qm-dsp's tracker and key finder alone, aubio's tempo and
# libebur128 at the file's own rate, flagging each track where the program's tempo disagrees
# with every other tracker. Usage: bench/real-music.sh <build folder> [cpu list for taskset]
# [files at once]
set -eu
build=${1:?usage: real-music.sh <build folder> [cpus] [files at once]}
cpus=${2:-2}
jobs=${3:-1}
packages="drascula-music hyperrogue-music singularity-music planetblupi-music-ogg"
missing=""
for package in $packages; do
    dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
    apt-get install -y $missing >/dev/null
fi
list=$(mktemp)
trap 'rm -f "$list"' EXIT
# Each package's music once (language folders link to the same files), without sound effects.
for package in $packages; do
    dpkg -L "$package" | grep -iE '\.(ogg|mp3|flac|wav|opus)$' | grep -v '/sounds/' || true
done | while IFS= read -r file; do readlink -f "$file"; done | sort -u >"$list"
echo "$(wc -l <"$list") files on cpus $cpus, $jobs at once; load: $(uptime)"
"$build/bin/quib-analysis-compare" --header
table=$(mktemp)
trap 'rm -f "$list" "$table"' EXIT
tr '\n' '\0' <"$list" | xargs -0 -n 1 -P "$jobs" taskset -c "$cpus" "$build/bin/quib-analysis-compare" | sort >"$table"
cat "$table"
# The recurring values: a tempo (to 0.1 BPM) the program gives more than one track, and on how
# many of those another tracker agrees.
echo "tempi the program gives to more than one track:"
awk -F'|' '{ split($2, t, " "); if (t[1] > 0) { v = sprintf("%.1f", t[1]); n[v]++; if ($2 !~ /<>/) agreed[v]++ } }
    END { for (v in n) if (n[v] > 1) printf "%7d %6s, another tracker agrees on %d\n", n[v], v, agreed[v] }' "$table" | sort -k2 -n
awk -F'|' '{ n++; split($2, t, " "); if ($2 ~ /<>/) tempo++; if ($3 ~ /<>/) key++; if (t[1] == 0) none++ }
    END { printf "%d files: tempo differs from every other tracker on %d (no tempo on %d), key from qm-dsp alone on %d\n", n, tempo, none, key }' "$table"
# The loudness against libebur128's at the file's own rate, over the files both measured.
awk -F'|' '{ split($4, l, " "); if (l[1] ~ /^-?[0-9.]+$/ && l[2] ~ /^-?[0-9.]+$/) { d = l[1] - l[2]; print (d < 0 ? -d : d) } }' "$table" |
    sort -n | awk '{ e[NR] = $1; if ($1 <= 0.1) near++ }
    END { if (NR) printf "loudness on %d files: median error %.2f LU, worst %.2f LU, within 0.1 LU on %d\n", NR, e[int((NR + 1) / 2)], e[NR], near }'
echo "load after: $(uptime)"
