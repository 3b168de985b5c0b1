#!/usr/bin/env bash
# Makes every sound of the game: the effects and the neighbour's voices as 16-bit WAV, the rain
# ambience as OGG Vorbis, all at 44.1 kHz, into assets/sounds/ (or the folder given).
#
#   scripts/make-sounds.sh [OUTDIR]
#
# Needs sox (with libsox-fmt-all for Vorbis) and espeak-ng. The results are committed beside
# this script, so the build never runs it; run it again after changing a sound here and
# listen to the result in the game.
#
# The effects are built from a small additive synthesiser (awk writes sox's text sample format:
# decaying sine partials with pitch glides, and noise bursts), then filtered, reverberated and
# levelled with sox. Noise is made with sox -R and awk's fixed seeds, so a second run gives the
# same files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../assets/sounds}
mkdir -p "$out"
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

rate=44100
sx() { sox -R -V1 "$@"; }

# ---------------------------------------------------------------------------------------------
# synth OUT DURATION SEED, with one event per line on stdin:
#   tone  START F0 F1 GLIDE AMP ATTACK TAU   a sine from F0 to F1 Hz (exponential glide over
#                                            GLIDE s), linear attack, then exponential decay
#                                            with time constant TAU s
#   noise START AMP ATTACK TAU               white noise with the same envelope
#   drips START END RATE AMP FLO FHI TAU     RATE tiny rising plinks a second at random times,
#                                            random pitch FLO..FHI and level up to AMP
synth() {
    awk -v dur="$2" -v seed="$3" -v rate="$rate" '
    function add(start, f0, f1, glide, amp, attack, tau, isNoise,    s0, k, t, f, ph, env, stop) {
        s0 = int(start * rate)
        stop = int((attack + tau * 7) * rate)
        ph = rand() * 2 * pi
        for (k = 0; k <= stop && s0 + k < n; k++) {
            t = k / rate
            env = (t < attack) ? t / attack : exp(-(t - attack) / tau)
            if (isNoise) {
                buf[s0 + k] += amp * env * (2 * rand() - 1)
            } else {
                f = (t < glide) ? f0 * exp(log(f1 / f0) * t / glide) : f1
                ph += 2 * pi * f / rate
                buf[s0 + k] += amp * env * sin(ph)
            }
        }
    }
    BEGIN { srand(seed); pi = atan2(0, -1); n = int(dur * rate); for (i = 0; i < n; i++) buf[i] = 0 }
    $1 == "tone"  { add($2, $3, $4, $5, $6, $7, $8, 0) }
    $1 == "noise" { add($2, 0, 0, 0, $3, $4, $5, 1) }
    $1 == "drips" {
        count = int(($3 - $2) * $4)
        for (d = 0; d < count; d++) {
            f = $6 * exp(log($7 / $6) * rand())
            add($2 + rand() * ($3 - $2), f, f * 1.6, $8 * 0.8, $5 * (0.2 + 0.8 * rand() ^ 2), 0.0008, $8, 0)
        }
    }
    END {
        print "; Sample Rate " rate
        print "; Channels 1"
        for (i = 0; i < n; i++) printf "%.7f %.6f\n", i / rate, buf[i]
    }' > "$1.dat"
    sx "$1.dat" -b 32 -e floating-point "$1"
}

# loudness FILE: how loud a sound is heard, in dB: the loudest 100 ms of it (sliding in 10 ms
# steps), after a rough ear weighting (bass below 60 Hz counts for little, the presence range
# above 1.5 kHz for a little more), so a booming knock and a bright plink compare fairly.
loudness() {
    sx "$1" -t dat -c 1 - gain -10 highpass 60 treble 4 1500 | awk -v rate="$rate" '
        /^;/ { next }
        { x[n++] = $2 * $2 }
        END {
            w = int(rate * 0.1); hop = int(rate * 0.01); best = 0
            for (i = 0; i < n; i++) c[i] = x[i] + (i > 0 ? c[i - 1] : 0)
            for (s = 0; s < n; s += hop) {
                e = s + w < n ? s + w : n
                m = (c[e - 1] - (s > 0 ? c[s - 1] : 0)) / w
                if (m > best) best = m
            }
            printf "%.2f", (best > 0 ? 10 * log(best) / log(10) + 10 : -120)
        }'
}

# peak FILE: the highest sample, in dBFS.
peak() {
    sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'
}

# level IN OUT OFFSET_DB: evens the effects out. Each is brought to a common loudness plus
# OFFSET_DB (a gentler or a harder version of a sound on purpose); the peak is kept at or
# below -1 dBFS whatever that asks, so nothing clips. A short fade at the end keeps the last
# sample from clicking.
target=-16
level() {
    local gain
    gain=$(awk -v t="$target" -v o="$3" -v l="$(loudness "$1")" -v p="$(peak "$1")" \
        'BEGIN { g = t + o - l; if (p + g > -1) g = -1 - p; printf "%.2f", g }')
    sx "$1" -r "$rate" -b 16 -e signed-integer "$2" gain "$gain" fade t 0 -0 0.005
}

# ---------------------------------------------------------------------------------------------
# 0 suteru_se: a container turned over and its water poured out of the window: a gush of
# bubbling water that tails off, with a splash far below at the end.
synth "$tmp/pour_bubbles.wav" 1.2 11 <<'EOF'
drips 0.02 0.70 90 0.5 250 900 0.025
drips 0.10 0.55 40 0.4 600 1600 0.018
EOF
synth "$tmp/pour_noise.wav" 1.2 12 <<'EOF'
noise 0.00 0.5 0.06 0.30
EOF
synth "$tmp/pour_splash.wav" 1.2 13 <<'EOF'
noise 0.72 0.22 0.040 0.10
drips 0.76 0.95 60 0.3 1200 3500 0.010
EOF
sx "$tmp/pour_noise.wav" "$tmp/pour_noise_f.wav" highpass 250 lowpass 2600 lowpass 3500 tremolo 9 60
sx "$tmp/pour_splash.wav" "$tmp/pour_splash_f.wav" highpass 400 lowpass 3500 lowpass 4500
sx -m "$tmp/pour_bubbles.wav" "$tmp/pour_noise_f.wav" "$tmp/pour_splash_f.wav" "$tmp/suteru.wav" lowpass 4500 reverb 20 50 40
level "$tmp/suteru.wav" "$out/suteru_se.wav" -1

# 1 cup_se: a drop falling into a glass cup: a bright plink (the rising bubble pitch) with the
# glass ringing softly under it.
synth "$tmp/cup.wav" 0.6 21 <<'EOF'
tone 0.000 1500 2700 0.045 0.8 0.0008 0.045
tone 0.000 2380 2380 0 0.30 0.001 0.22
tone 0.000 5870 5870 0 0.12 0.001 0.12
tone 0.000 3950 3950 0 0.08 0.001 0.15
noise 0.000 0.25 0.0005 0.003
EOF
sx "$tmp/cup.wav" "$tmp/cup_r.wav" highpass 300 reverb 15 50 30
level "$tmp/cup_r.wav" "$out/cup_se.wav" 0

# 2 akikan_se: onto an empty can: a thin, tinny tink with a short buzz of high partials.
synth "$tmp/can.wav" 0.5 31 <<'EOF'
noise 0.000 0.6 0.0004 0.004
tone 0.000 1720 1720 0 0.45 0.0005 0.080
tone 0.000 1745 1745 0 0.35 0.0005 0.070
tone 0.000 3310 3310 0 0.35 0.0005 0.060
tone 0.000 4870 4870 0 0.25 0.0005 0.045
tone 0.000 6530 6530 0 0.18 0.0005 0.035
tone 0.000 880 1050 0.02 0.30 0.0008 0.020
EOF
sx "$tmp/can.wav" "$tmp/can_r.wav" highpass 500 reverb 10 50 20
level "$tmp/can_r.wav" "$out/akikan_se.wav" -1

# 3 nabe_se: into a pot: a rounder metal bong, lower and longer than the can, with a plop.
synth "$tmp/pot.wav" 1.0 41 <<'EOF'
noise 0.000 0.35 0.0005 0.005
tone 0.000 620 620 0 0.55 0.001 0.28
tone 0.000 626 626 0 0.35 0.001 0.25
tone 0.000 1480 1480 0 0.30 0.001 0.16
tone 0.000 2450 2450 0 0.16 0.001 0.10
tone 0.000 3690 3690 0 0.08 0.001 0.07
tone 0.000 700 1150 0.03 0.45 0.001 0.030
EOF
sx "$tmp/pot.wav" "$tmp/pot_r.wav" highpass 150 reverb 15 50 35
level "$tmp/pot_r.wav" "$out/nabe_se.wav" -1

# 4 tarai_se: into a washtub: a low, ringing bwong that beats slowly as it dies away.
synth "$tmp/tub.wav" 1.6 51 <<'EOF'
noise 0.000 0.25 0.001 0.006
tone 0.000 196 196 0 0.60 0.002 0.45
tone 0.000 199 199 0 0.45 0.002 0.42
tone 0.000 452 452 0 0.35 0.002 0.32
tone 0.000 457 457 0 0.25 0.002 0.30
tone 0.000 781 781 0 0.18 0.002 0.20
tone 0.000 1190 1190 0 0.10 0.002 0.14
tone 0.000 500 820 0.04 0.30 0.001 0.035
EOF
sx "$tmp/tub.wav" "$tmp/tub_r.wav" highpass 80 reverb 20 50 40
level "$tmp/tub_r.wav" "$out/tarai_se.wav" -1

# 5 max_se: a full container overflows: water slops over the rim and spatters on the floor.
synth "$tmp/spill_noise.wav" 0.9 61 <<'EOF'
noise 0.000 0.6 0.015 0.10
noise 0.120 0.4 0.010 0.08
EOF
synth "$tmp/spill_drips.wav" 0.9 62 <<'EOF'
drips 0.02 0.55 70 0.45 900 3200 0.012
EOF
sx "$tmp/spill_noise.wav" "$tmp/spill_noise_f.wav" sinc 400-5000
sx -m "$tmp/spill_noise_f.wav" "$tmp/spill_drips.wav" "$tmp/spill.wav" reverb 15 50 30
level "$tmp/spill.wav" "$out/max_se.wav" 0

# 6 tatami_se: a drop on the tatami: a soft, dull pat, all low-passed straw and no ring.
synth "$tmp/tatami.wav" 0.3 71 <<'EOF'
noise 0.000 0.8 0.0015 0.022
tone 0.000 240 150 0.03 0.5 0.001 0.025
EOF
sx "$tmp/tatami.wav" "$tmp/tatami_f.wav" sinc 120-1600 lowpass 1400
level "$tmp/tatami_f.wav" "$out/tatami_se.wav" 0

# 16 tatami2_se: the same, gentler: a slower, duller touch for the quiet title and ranking
# rooms.
synth "$tmp/tatami2.wav" 0.3 72 <<'EOF'
noise 0.000 0.7 0.004 0.020
tone 0.000 210 140 0.03 0.4 0.003 0.022
EOF
sx "$tmp/tatami2.wav" "$tmp/tatami2_f.wav" sinc 100-1000 lowpass 900
level "$tmp/tatami2_f.wav" "$out/tatami2_se.wav" -5

# 7 goki_se: the cockroach squashed: a crunch of tiny cracks followed by a squelch.
synth "$tmp/goki_crack.wav" 0.4 81 <<'EOF'
noise 0.000 0.9 0.0003 0.003
noise 0.011 0.7 0.0003 0.002
noise 0.019 0.8 0.0003 0.004
noise 0.034 0.6 0.0003 0.002
noise 0.046 0.5 0.0003 0.003
noise 0.061 0.35 0.0003 0.002
EOF
synth "$tmp/goki_squish.wav" 0.4 82 <<'EOF'
noise 0.030 0.7 0.010 0.06
tone 0.030 420 160 0.10 0.35 0.006 0.06
EOF
sx "$tmp/goki_crack.wav" "$tmp/goki_crack_f.wav" sinc 1200-7000
sx "$tmp/goki_squish.wav" "$tmp/goki_squish_f.wav" sinc 150-900 tremolo 35 70
sx -m "$tmp/goki_crack_f.wav" "$tmp/goki_squish_f.wav" "$tmp/goki.wav"
level "$tmp/goki.wav" "$out/goki_se.wav" 0

# 8 toru_se: a container taken up: a light tick and a short rising pop.
synth "$tmp/toru.wav" 0.25 91 <<'EOF'
noise 0.000 0.5 0.0003 0.002
tone 0.004 520 980 0.05 0.6 0.004 0.035
tone 0.004 1040 1960 0.05 0.15 0.004 0.025
EOF
sx "$tmp/toru.wav" "$tmp/toru_f.wav" highpass 200 reverb 10 50 20
level "$tmp/toru_f.wav" "$out/toru_se.wav" -2

# 9 oku_se: a container set down on the shelf or the tatami: a short, woody tok.
synth "$tmp/oku.wav" 0.3 101 <<'EOF'
noise 0.000 0.6 0.0006 0.008
tone 0.000 190 150 0.02 0.8 0.001 0.045
tone 0.000 880 860 0.02 0.25 0.001 0.025
EOF
sx "$tmp/oku.wav" "$tmp/oku_f.wav" sinc 90-3000 reverb 10 50 20
level "$tmp/oku_f.wav" "$out/oku_se.wav" -1

# 10-12 monku1_se..monku3_se: the neighbour below bangs on his ceiling, which is this room's
# floor: heavy, muffled thumps through the boards, each complaint harder and faster than the
# last; the hardest rattles the room.
knocks() {
    local name=$1 seed=$2 spacing=$3 count=$4 cutoff=$5 rattle=$6 i t length
    : > "$tmp/$name.ev"
    : > "$tmp/$name.rattle.ev"
    for ((i = 0; i < count; i++)); do
        t=$(awk -v i="$i" -v s="$spacing" 'BEGIN { printf "%.3f", i * s + (i % 2) * 0.012 }')
        {
            echo "tone  $t 95 52 0.05 1.0 0.002 0.085"
            echo "tone  $t 180 160 0.02 0.35 0.001 0.050"
            echo "noise $t 0.55 0.001 0.018"
        } >> "$tmp/$name.ev"
        # Things on this side of the floor jump: a dry rattle, not muffled by the boards.
        echo "drips $t $(awk -v t="$t" 'BEGIN { print t + 0.08 }') 150 $rattle 1500 3800 0.007" \
            >> "$tmp/$name.rattle.ev"
    done
    length=$(awk -v c="$count" -v s="$spacing" 'BEGIN { print (c - 1) * s + 0.6 }')
    synth "$tmp/$name.wav" "$length" "$seed" < "$tmp/$name.ev"
    synth "$tmp/$name.rattle.wav" "$length" "$((seed + 500))" < "$tmp/$name.rattle.ev"
    sx "$tmp/$name.wav" "$tmp/${name}_f.wav" lowpass "$cutoff" lowpass "$cutoff" bass 4 110 reverb 25 50 40
    sx -m "$tmp/${name}_f.wav" "$tmp/$name.rattle.wav" "$tmp/${name}_m.wav"
}
knocks monku1 111 0.30 2 420 0
knocks monku2 112 0.21 3 600 0.02
knocks monku3 113 0.135 5 900 0.06
level "$tmp/monku1_m.wav" "$out/monku1_se.wav" -4
level "$tmp/monku2_m.wav" "$out/monku2_se.wav" -2
level "$tmp/monku3_m.wav" "$out/monku3_se.wav" 0

# 13 popup_se: a hint appears: a soft two-note chime going up.
synth "$tmp/popup.wav" 0.9 131 <<'EOF'
tone 0.000 1318.5 1318.5 0 0.55 0.003 0.18
tone 0.000 2637 2637 0 0.10 0.002 0.08
tone 0.090 1975.5 1975.5 0 0.55 0.003 0.22
tone 0.090 3951 3951 0 0.08 0.002 0.09
EOF
sx "$tmp/popup.wav" "$tmp/popup_r.wav" reverb 30 50 50
level "$tmp/popup_r.wav" "$out/popup_se.wav" -3

# 14 ranc1_se: a button of the ranking: a short, crisp pip.
synth "$tmp/ranc1.wav" 0.2 141 <<'EOF'
noise 0.000 0.3 0.0003 0.0015
tone 0.000 1568 1568 0 0.7 0.001 0.030
tone 0.000 3136 3136 0 0.12 0.001 0.015
EOF
sx "$tmp/ranc1.wav" "$tmp/ranc1_r.wav" reverb 10 50 20
level "$tmp/ranc1_r.wav" "$out/ranc1_se.wav" -3

# 15 ranc2_se: leaving the ranking: two notes falling back.
synth "$tmp/ranc2.wav" 0.5 151 <<'EOF'
tone 0.000 1175 1175 0 0.6 0.002 0.055
tone 0.000 2350 2350 0 0.10 0.002 0.030
tone 0.085 784 784 0 0.7 0.002 0.090
tone 0.085 1568 1568 0 0.10 0.002 0.040
EOF
sx "$tmp/ranc2.wav" "$tmp/ranc2_r.wav" reverb 15 50 30
level "$tmp/ranc2_r.wav" "$out/ranc2_se.wav" -3

# ---------------------------------------------------------------------------------------------
# 17-19: the neighbour below shouting up through the floor. espeak-ng speaks the words; sox
# lowers and roughens the voice, bends the end of the phrase, and then puts the boards between
# him and the player: a low-pass with a boomy low end and the small reverb of the room below.
voice() {
    local name=$1 text=$2 espeak=$3 shape=$4 offset=$5
    # shellcheck disable=SC2086
    espeak-ng -v ja $espeak -w "$tmp/$name.raw.wav" "$text"
    # shellcheck disable=SC2086
    sx "$tmp/$name.raw.wav" -r "$rate" "$tmp/$name.shaped.wav" silence 1 0.005 -45d $shape gain -10 \
        lowpass 1500 lowpass 1800 treble -6 3000 bass 5 160 reverb 30 50 45 pad 0 0.15
    level "$tmp/$name.shaped.wav" "$out/$name.wav" "$offset"
}
# Mild: "つめたい！" (it's cold!), a startled exclamation rising at the end.
voice tume_v "つめたい！" "-p 45 -s 150 -a 120" \
    "pitch -300 bend 0.45,200,0.2 overdrive 4 tremolo 6 12" -2
# Angry: "ばかやろう！" (you idiot!), louder, faster, harsher.
voice baka_v "ばかやろう！" "-p 55 -s 190 -a 160" \
    "pitch -200 bend 0.5,-150,0.3 overdrive 10 tremolo 7 15" 0
# Furious at game over: "ころすぞー！" (I'll kill you!), shouted, drawn out and rough.
voice korosu_v "ころすぞー！" "-p 60 -s 140 -a 180" \
    "pitch -250 bend 0.3,150,0.2 overdrive 18 tremolo 8 20" 1

# ---------------------------------------------------------------------------------------------
# bgm: rain on the roof and in the garden, stereo.
#
# The game plays this record as two overlapping copies: it starts the second copy when the
# first has played 490000 bytes of 16-bit stereo output (2.78 s), and from then on starts the
# other copy again each time the newer one passes that point. So the music heard repeats every
# 2.78 s (plus a few milliseconds of mixer buffering), and a copy is restarted, cut off
# wherever it is, 5.56 s after its last start: anything after that is never heard and would
# click. The record is therefore one period of rain plus a crossfade: it fades in over its
# first 1.5 s with an equal-power curve, and from the 2.80 s mark it fades out with the
# complementary curve while the next copy fades in. The two overlapping stretches are
# different rain, so their powers add up to an even level with no seam.
period=2.80
cross=1.5
bgmLength=$(awk -v p="$period" -v c="$cross" 'BEGIN { print p + c }')
for side in left right; do
    if [ $side = left ]; then seed=201; else seed=202; fi
    # Independent noise for each side: one long run, a different stretch for each channel.
    if [ $side = left ]; then skip=0; else skip=$bgmLength; fi
    sx -n -c 1 -r "$rate" -b 32 -e floating-point "$tmp/hiss_$side.wav" \
        synth "$(awk -v l="$bgmLength" 'BEGIN { print 2 * l }')" pinknoise \
        trim "$skip" "$bgmLength" highpass 400 highpass 400 lowpass 6000 gain -6
    sx -n -c 1 -r "$rate" -b 32 -e floating-point "$tmp/rumble_$side.wav" \
        synth "$(awk -v l="$bgmLength" 'BEGIN { print 2 * l }')" brownnoise \
        trim "$skip" "$bgmLength" lowpass 250 gain -12
    synth "$tmp/patter_$side.wav" "$bgmLength" "$seed" <<EOF
drips 0 $bgmLength 70 0.20 1500 4200 0.006
drips 0 $bgmLength 9 0.25 700 1800 0.012
EOF
    sx -m "$tmp/hiss_$side.wav" "$tmp/rumble_$side.wav" "$tmp/patter_$side.wav" "$tmp/rain_$side.wav"
done
sx -M "$tmp/rain_left.wav" "$tmp/rain_right.wav" "$tmp/rain.wav" \
    reverb 40 50 60 fade q "$cross" "$bgmLength" "$cross"
# The ambience sits well under the effects, about 12 dB below them.
sx "$tmp/rain.wav" -r "$rate" -C 4 "$out/bgm.ogg" \
    gain "$(awk -v t="$target" -v l="$(loudness "$tmp/rain.wav")" 'BEGIN { printf "%.2f", t - 12 - l }')"

echo "sounds written to $out"
