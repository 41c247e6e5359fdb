#!/bin/sh
# Synthesizes the built-in sample pack "1 Essentials": twelve short drum and effect sounds
# for the sampler's pads, made from formulas so that the bundle holds nothing copied from
# elsewhere. Usage: make-sampler-samples.sh <output folder> [stamp file]
# Needs the ffmpeg command (its expression source does the synthesis). Output is bit-exact
# 16-bit stereo WAV at 44.1 kHz, so rebuilding gives the same bytes.
set -eu

out=${1:?usage: make-sampler-samples.sh <output folder> [stamp file]}
stamp=${2:-}
mkdir -p "$out"

noise='(2*random(0)-1)'

# make <name> <seconds> <expression in t> [extra filters]
make() {
    name=$1 seconds=$2 expression=$3 filters=${4:-}
    fade_start=$(awk "BEGIN { print $seconds - 0.01 }")
    chain="${filters:+$filters,}afade=t=out:st=$fade_start:d=0.01"
    ffmpeg -nostdin -hide_banner -loglevel error -y \
        -f lavfi -i "aevalsrc=exprs='$expression':s=44100:d=$seconds" \
        -af "$chain" -ac 2 -c:a pcm_s16le -map_metadata -1 -fflags +bitexact -flags:a +bitexact -f wav \
        "$out/$name.wav.part"
    mv -f "$out/$name.wav.part" "$out/$name.wav"
}

# Pitch sweeps integrate the falling frequency, so the phase stays continuous.
make "Kick"       0.5  "0.9*sin(2*PI*(50*t+3.333*(1-exp(-30*t))))*exp(-6*t)"
make "Snare"      0.35 "0.45*$noise*exp(-14*t)+0.5*sin(2*PI*185*t)*exp(-22*t)" "highpass=f=150"
make "Clap"       0.3  "0.7*$noise*(lt(t,0.036)*exp(-70*mod(t,0.012))+gte(t,0.036)*exp(-14*(t-0.036)))" "bandpass=f=1200:width_type=h:w=1600"
make "Closed Hat" 0.12 "0.6*$noise*exp(-45*t)" "highpass=f=7000"
make "Open Hat"   0.5  "0.5*$noise*exp(-6*t)" "highpass=f=6000"
make "Crash"      1.5  "0.5*$noise*exp(-2.5*t)" "highpass=f=4000"
make "Tom"        0.5  "0.85*sin(2*PI*(110*t+9.167*(1-exp(-12*t))))*exp(-7*t)"
make "Rim"        0.08 "0.6*sin(2*PI*1700*t)*exp(-60*t)+0.3*$noise*exp(-90*t)"
make "Horn"       1.2  "0.3*(sin(2*PI*466*t)+sin(2*PI*932*t)/2+sin(2*PI*1398*t)/3+sin(2*PI*1864*t)/4)*lt(mod(t,0.3),0.24)"
make "Siren"      2.0  "0.5*sin(2*PI*700*t-150*cos(4*PI*t))"
make "Laser"      0.4  "0.6*sin(2*PI*(200*t+186.7*(1-exp(-15*t))))*exp(-5*t)"
make "Riser"      2.0  "(0.25*sin(2*PI*(200*t+400*t*t))+0.15*$noise)*t/2"

if [ -n "$stamp" ]; then
    touch "$stamp"
fi
