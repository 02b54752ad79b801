#!/usr/bin/env bash
# Makes voice recordings for voice_accuracy_bench in the folder given (default: voice_recordings):
# espeak-ng's voices sing short melodies on "la" and "doo" (each syllable moved to its note with
# sox), and speak a sentence with no tune. Needs espeak-ng and sox.
set -euo pipefail
out="${1:-voice_recordings}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# sing VOICE SYLLABLE FILE SHIFT... : one syllable per shift (cents from the voice's own pitch),
# each held for a beat, then a short rest.
sing() {
    local voice="$1" syllable="$2" file="$3"
    shift 3
    local parts=() i=0
    espeak-ng -v "$voice" -s 70 -p 50 -w "$work/raw.wav" "$syllable"
    sox "$work/raw.wav" -r 44100 "$work/base.wav" silence 1 0.02 1% reverse silence 1 0.02 1% reverse
    for cents in "$@"; do
        sox "$work/base.wav" "$work/n$i.wav" pitch "$cents" pad 0 0.12
        parts+=("$work/n$i.wav")
        i=$((i + 1))
    done
    sox "${parts[@]}" "$out/$file" pad 0.3 0.3 norm -3
}

sing en+m3 "laaa" "espeak_m3_la_scale.wav" 0 200 400 500 700 900 1100 1200
sing en+f2 "doooo" "espeak_f2_doo_tune.wav" 0 0 700 700 900 900 700 500 500 400 400 200 200 0
sing en+m1 "laaa" "espeak_m1_la_leaps.wav" 0 700 -500 1200 0 -300
espeak-ng -v en+f3 -s 150 -w "$work/speech.wav" "The quick brown fox jumps over the lazy dog, then sings nothing at all."
sox "$work/speech.wav" -r 44100 "$out/espeak_f3_spoken.wav" pad 0.3 0.3 norm -3
ls -1 "$out"
