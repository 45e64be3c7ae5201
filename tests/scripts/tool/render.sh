#!/usr/bin/env bash
# zr4 render from the outside: lengths and formats kept, output aligned with the
# input, clear errors for bad input, the input never overwritten, no partial files.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/tool.sh"

samples() { soxi -s "$1"; }

# Nothing of ours but the files the test made: no temporaries left behind.
expect_clean_dir() {
  local stray
  stray="$(ls -A | grep -v -e '^in' -e '^out.txt$' -e '^err.txt$' -e '^keep' -e '^state' -e '^notes' -e '^three' -e '^link' || true)"
  [ -z "$stray" ] && pass "$1: no stray files" || fail "$1: stray files: $stray"
}

sox -n -r 44100 -b 16 -c 2 in16.wav synth 1.5 sine 220 sine 3300 gain -6
sox -n -r 48000 -b 24 -c 1 in24.wav synth 0.7 pinknoise gain -10
sox -n -r 96000 -b 32 -e floating-point -c 2 infloat.wav synth 0.4 sine 1000 gain -3
sox -n -r 44100 -b 16 -c 2 in.aiff synth 0.5 sine 440
sox -n -r 48000 -b 16 -c 1 inshort.wav synth 10s sine 440

# Length, channels and rate survive every input format, output format and block size.
check_render() {
  local input="$1" output="$2"; shift 2
  if ! "$zr4" render "$@" "$input" "$output" >out.txt 2>err.txt; then
    fail "render $input -> $output $*: $(cat err.txt)"; return
  fi
  if [ "$(samples "$input")" = "$(samples "$output")" ] && [ "$(soxi -c "$input")" = "$(soxi -c "$output")" ] \
     && [ "$(soxi -r "$input")" = "$(soxi -r "$output")" ]; then
    pass "render $input -> $output $*: $(samples "$output") samples"
  else
    fail "render $input -> $output $*: $(samples "$input") in, $(samples "$output") out"
  fi
  grep -q "latency" out.txt && grep -q "clip" out.txt || fail "summary line missing: $(cat out.txt)"
}
check_render in16.wav out1.wav
check_render in24.wav out2.wav --program "Drums Of Doom" --block 37
check_render infloat.wav out3.wav --program 8 --bits 16 --block 4096
check_render in.aiff out4.aiff --bits 24
check_render inshort.wav out5.wav --block 1
check_render in16.wav out6.wav --set mix=50 --set drive2=12 --block 8192

[ "$(soxi -b out3.wav)" = 16 ] && pass "--bits 16 written" || fail "--bits 16 gave $(soxi -b out3.wav) bits"
[ "$(soxi -e out1.wav | grep -ci float)" = 1 ] && pass "default is float" || fail "default encoding: $(soxi -e out1.wav)"

# Latency compensation: a click through the clean band sum (master mix 0, crossovers
# at their lowest) comes out as a spike at the click's own sample, 24000; the
# all-passes only add a small low-frequency tail. A compensation off by even one
# sample puts the peak on a neighbour. The engine's 4x oversampler delays by 61
# samples at the host rate, and the summary says so.
{ head -c $((24000 * 4)) /dev/zero; printf '\x00\x00\x00\x3f'; head -c $((23999 * 4)) /dev/zero; } >inclick.raw
sox -t raw -r 48000 -e floating-point -b 32 -c 1 inclick.raw inclick.wav
rm -f inclick.raw
max_of() { local file="$1"; shift; sox "$file" -n "$@" stat 2>&1 | awk '/Maximum amplitude/ { print $3 }'; }
# Both quality modes: High delays by more, and the render compensates whatever the mode's delay.
for quality in 0 1; do
  "$zr4" render --set mix=0 --set xover1=30 --set xover2=100 --set xover3=300 --set quality=$quality \
    inclick.wav outclick.wav >out.txt 2>err.txt || fail "click render, quality $quality: $(cat err.txt)"
  if [ "$quality" = 0 ]; then
    grep -q "latency 61 samples;" out.txt && pass "latency 61 samples reported" || fail "latency reported: $(cat out.txt)"
  else
    grep -qE "latency [1-9][0-9]* samples;" out.txt && pass "High: $(grep -oE 'latency [0-9]+ samples' out.txt)" \
      || fail "High latency reported: $(cat out.txt)"
  fi
  at_click="$(max_of outclick.wav trim 24000s 1s)"
  before_click="$(max_of outclick.wav trim 23999s 1s)"
  after_click="$(max_of outclick.wav trim 24001s 1s)"
  overall="$(max_of outclick.wav)"
  if awk -v a="$at_click" -v o="$overall" -v b="$before_click" -v c="$after_click" \
    'BEGIN { exit !(a > 0.2 && a == o && b < a && c < a) }'; then
    pass "quality $quality: output aligned with input (peak $at_click at sample 24000, $before_click and $after_click beside it)"
  else
    fail "quality $quality: output not aligned (sample 24000 is $at_click, 23999 $before_click, 24001 $after_click; peak $overall)"
  fi
done

# A damaged float file: NaN and infinite samples are counted in the summary, fed to
# the engine as silence and never written; the music after them still comes through.
# Huge finite samples may drive the engine out of range: the output stays finite.
write_float_wav() { # OUT.wav "frame:left,right ..." (a 440 Hz sine elsewhere)
  python3 - "$@" <<'PY'
import math, struct, sys
rate, frames = 48000, 24000
bad = {int(k): tuple(float(x) for x in v.split(",")) for k, v in (e.split(":") for e in sys.argv[2].split())}
data = bytearray()
for i in range(frames):
    s = 0.5 * math.sin(2 * math.pi * 440 * i / rate)
    data += struct.pack("<ff", *bad.get(i, (s, s)))
fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)
PY
}
# A float WAV's data chunk summarised: "samples non-finite RMS-of-the-last-quarter".
float_wav_stats() {
  python3 - "$1" <<'PY'
import math, struct, sys
d = open(sys.argv[1], "rb").read()
pos, data = 12, b""
while pos + 8 <= len(d):
    cid, size = d[pos:pos + 4], struct.unpack("<I", d[pos + 4:pos + 8])[0]
    if cid == b"data":
        data = d[pos + 8:pos + 8 + size]
    pos += 8 + size + (size & 1)
v = struct.unpack("<%df" % (len(data) // 4), data)
tail = v[len(v) * 3 // 4:] or (0.0,)
print(len(v), sum(1 for x in v if not math.isfinite(x)), math.sqrt(sum(x * x for x in tail if math.isfinite(x)) / len(tail)))
PY
}
# name, bad samples, expected count in the summary, whether the sound must come back
damaged_cases=(
  "indamaged.wav|1000:nan,0 1001:inf,-inf 5000:0.1,nan 9000:-inf,0.2|5|yes"
  "inhuge.wav|1000:1e30,-3e38 1001:3.4e38,-1e20 1002:1e-45,-1e-40|0|no"
)
for case in "${damaged_cases[@]}"; do
  IFS='|' read -r name bad expected recovers <<<"$case"
  write_float_wav "$name" "$bad"
  for block in 512 1; do
    what="$name, block $block"
    if ! "$zr4" render --block "$block" "$name" outdamaged.wav >out.txt 2>err.txt; then
      fail "$what: $(cat err.txt)"; continue
    fi
    grep -q "non-finite input samples $expected\b" out.txt && pass "$what: $expected non-finite input samples reported" \
      || fail "$what: summary should report $expected non-finite input samples: $(cat out.txt)"
    read -r count nonfinite tailrms <<<"$(float_wav_stats outdamaged.wav)"
    [ "$count" = 48000 ] && [ "$nonfinite" = 0 ] && pass "$what: all $count output samples finite" \
      || fail "$what: $nonfinite of $count output samples non-finite"
    if [ "$recovers" = yes ]; then
      awk -v r="$tailrms" 'BEGIN { exit !(r > 0.05) }' && pass "$what: sound continues (tail RMS $tailrms)" \
        || fail "$what: silent after the damaged samples (tail RMS $tailrms)"
    fi
  done
done
"$zr4" render in16.wav outclean.wav >out.txt 2>err.txt && grep -q "non-finite input samples 0\b" out.txt \
  && pass "clean input: no non-finite samples reported" || fail "clean input summary: $(cat out.txt) $(cat err.txt)"

# Files whose header lies about their length, written byte by byte: a 440 Hz sine of
# FRAMES frames is present, the header claims CLAIM bytes of audio (a frame count for
# AIFF), and ENCODING names what the header says the samples are.
write_audio() { # OUT KIND(wav|aiff|aifc) ENCODING(pcmBITS|floatBITS|tagN) FRAMES [CLAIM]
  python3 - "$@" <<'PY'
import math, struct, sys
out, kind, enc, frames = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
rate, amp = 48000, 0.5
s = [amp * math.sin(2 * math.pi * 440 * i / rate) for i in range(frames)]
if enc.startswith("tag"):
    tag, bits, data = int(enc[3:]), 4, bytes(frames // 2)
    align = 1
elif enc.startswith("float"):
    tag, bits = 3, int(enc[5:])
    data = b"".join(struct.pack("<d" if bits == 64 else "<f", x) for x in s)
    align = bits // 8
else:
    tag, bits = 1, int(enc[3:])
    width = (bits + 7) // 8               # the container: 12 bits in 2 bytes, 20 in 3
    scale = 2 ** (bits - 1) - 1
    shift = width * 8 - bits              # left-justified, as the formats store them
    def pack(x):
        v = (int(round(x * scale)) << shift) & ((1 << (8 * width)) - 1)
        return v.to_bytes(width, "little" if kind == "wav" else "big")
    data = b"".join(pack(x) for x in s)
    align = width
claim = int(sys.argv[5]) if len(sys.argv) > 5 else None
with open(out, "wb") as f:
    if kind == "wav":
        fmt = struct.pack("<HHIIHH", tag, 1, rate, rate * align, align, bits)
        size = len(data) if claim is None else claim
        body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", size) + data
        f.write(b"RIFF" + struct.pack("<I", min(len(body) + (size - len(data)), 0xFFFFFFFF)) + body)
    else:
        n = frames if claim is None else claim
        m, e = math.frexp(rate)           # the rate as an 80-bit extended float
        rate80 = struct.pack(">HQ", 16383 + e - 1, int(m * 2 ** 64))
        comm = struct.pack(">hIh", 1, n, bits) + rate80 + (b"NONE\x00" + b"\x00" if kind == "aifc" else b"")
        ssnd_size = 8 + len(data) if claim is None else min(8 + n * align, 0xFFFFFFFF)
        body = (b"AIFC" if kind == "aifc" else b"AIFF") + b"COMM" + struct.pack(">I", len(comm)) + comm
        body += b"SSND" + struct.pack(">III", ssnd_size, 0, 0) + data
        f.write(b"FORM" + struct.pack(">I", min(len(body) + ssnd_size - 8 - len(data), 0xFFFFFFFF)) + body)
PY
}

# A header that claims more audio than the file holds: what is there is rendered, in
# about the time the real audio takes, one line on stderr says how much was claimed
# and found, and the status is 3; the output is complete and valid.
# name, kind, frames present, claim (bytes for WAV, frames for AIFF), expected line
cut_cases=(
  "inclaimhuge.wav|wav|96000|4294967295|claims 4294967295 bytes of audio, the file holds 192000"
  "inclaimhalf.wav|wav|48000|192000|claims 192000 bytes of audio, the file holds 96000"
  "inclaimnone.wav|wav|0|192000|claims 192000 bytes of audio, the file holds 0"
  "inclaimhuge.aiff|aiff|96000|4294967295|claims 8589934590 bytes of audio, the file holds 192000"
  "inclaimhalf.aiff|aiff|48000|96000|claims 192000 bytes of audio, the file holds 96000"
  "inclaimnone.aiff|aiff|0|96000|claims 192000 bytes of audio, the file holds 0"
  "inclaimhuge.aifc|aifc|96000|4294967295|claims 8589934590 bytes of audio, the file holds 192000"
)
for case in "${cut_cases[@]}"; do
  IFS='|' read -r name kind frames claim line <<<"$case"
  write_audio "$name" "$kind" pcm16 "$frames" "$claim"
  timeout 30 "$zr4" render "$name" outcut.wav >out.txt 2>err.txt; rc=$?
  if [ "$rc" -ne 3 ]; then
    fail "$name: status $rc, expected 3 ($(head -c 300 err.txt))"
  elif [ "$(wc -l <err.txt)" -ne 1 ] || ! grep -qF "$line" err.txt; then
    fail "$name: stderr should be one line saying '$line': $(cat err.txt)"
  elif [ "$(soxi -s outcut.wav 2>/dev/null)" != "$frames" ]; then
    fail "$name: output has $(soxi -s outcut.wav 2>&1) samples, the file held $frames"
  elif [ "$frames" -gt 0 ] && ! sox outcut.wav -n stat 2>&1 | awk '/RMS +amplitude/ { exit !($3 > 0.1) }'; then
    fail "$name: the audio that exists did not come through"
  else
    pass "$name: $frames samples rendered, status 3: $(cat err.txt)"
  fi
  rm -f outcut.wav
done
# An honest header stays status 0 and silent on stderr.
write_audio inhonest.aiff aiff pcm16 4800
"$zr4" render inhonest.aiff outhonest.wav >out.txt 2>err.txt && [ ! -s err.txt ] \
  && [ "$(soxi -s outhonest.wav)" = 4800 ] && pass "honest AIFF header: status 0, no warning" \
  || fail "honest AIFF header: $(cat err.txt)"

# Encodings zr4 cannot read are refused by name, with no output; 64-bit float is read.
write_audio in12.wav wav pcm12 4800
write_audio in20.wav wav pcm20 4800
write_audio in12.aiff aiff pcm12 4800
write_audio inadpcm.wav wav tag2 4800
expect_error "12-bit PCM WAV" "12-bit PCM is not supported" "$zr4" render in12.wav outx.wav
expect_error "20-bit PCM WAV" "20-bit PCM is not supported" "$zr4" render in20.wav outx.wav
expect_error "12-bit AIFF" "12-bit PCM is not supported" "$zr4" render in12.aiff outx.wav
expect_error "compressed WAV" "compressed WAV audio (format tag 0x0002) is not supported" \
  "$zr4" render inadpcm.wav outx.wav
# The same samples as 64-bit and 32-bit float (the sine's values are exact in both)
# give the same render.
write_audio in64.wav wav float64 4800
write_audio in32.wav wav float32 4800
python3 - in64.wav in32.wav <<'PY'
import struct, sys
# Round the 64-bit file's samples to single precision, so both files hold the same values.
d = bytearray(open(sys.argv[1], "rb").read())
start = d.index(b"data") + 8
for i in range(start, len(d), 8):
    d[i:i + 8] = struct.pack("<d", struct.unpack("<f", struct.pack("<f", struct.unpack("<d", d[i:i + 8])[0]))[0])
open(sys.argv[1], "wb").write(d)
PY
if "$zr4" render in64.wav out64.wav >out.txt 2>err.txt && "$zr4" render in32.wav out32.wav >/dev/null 2>>err.txt \
   && [ "$(soxi -s out64.wav)" = 4800 ] && cmp -s out64.wav out32.wav; then
  pass "64-bit float WAV read: the same render as its 32-bit copy"
else
  fail "64-bit float WAV: $(cat err.txt) $(soxi -s out64.wav 2>&1)"
fi
rm -f out64.wav out32.wav outhonest.wav

# Bad input: one clear line and a non-zero exit, and no output file.
echo "not audio at all" >notes.txt
sox -n -r 48000 -b 16 -c 3 three.wav synth 0.2 sine 100 sine 200 sine 300
expect_error "missing input" "no such file" "$zr4" render nothere.wav outx.wav
expect_error "non-audio input" "not a WAV or AIFF" "$zr4" render notes.txt outx.wav
expect_error "3-channel input" "3 channels" "$zr4" render three.wav outx.wav
expect_error "unknown output type" "name it .wav or .aiff" "$zr4" render in16.wav outx.mp3
expect_error "32-bit AIFF" "AIFF" "$zr4" render in16.wav outx.aiff --bits 32
expect_error "bad --bits" "bits" "$zr4" render --bits 20 in16.wav outx.wav
expect_error "bad --block" "block" "$zr4" render --block 0 in16.wav outx.wav
expect_error "unknown program" "program" "$zr4" render --program 99 in16.wav outx.wav
expect_error "unknown parameter" "unknown parameter" "$zr4" render --set nope=1 in16.wav outx.wav
expect_error "one file only" "INPUT and OUTPUT" "$zr4" render in16.wav
expect_error "foreign state" "not a ZR-4 state" "$zr4" render --state notes.txt in16.wav outx.wav
[ ! -e outx.wav ] && [ ! -e outx.aiff ] && pass "no output after errors" || fail "output left after errors"

# A saved state is accepted and applied (here: master mix 0 gives a different render).
"$zr4" state save state.bin --set mix=0 2>err.txt || fail "state save: $(cat err.txt)"
"$zr4" render --state state.bin in16.wav outstate.wav >/dev/null 2>err.txt || fail "render --state: $(cat err.txt)"
cmp -s outstate.wav out1.wav && fail "--state had no effect" || pass "--state applied"

# The input is never overwritten, under its own name or another.
before="$(md5sum <in16.wav)"
ln -s in16.wav link.wav
expect_error "output is the input" "refusing to overwrite" "$zr4" render in16.wav in16.wav
expect_error "output is the input by another path" "refusing to overwrite" "$zr4" render in16.wav ./sub/../in16.wav
expect_error "output is a link to the input" "refusing to overwrite" "$zr4" render in16.wav link.wav
[ "$(md5sum <in16.wav)" = "$before" ] && pass "input unchanged" || fail "input was modified"

# A failed render leaves an existing output as it was.
cp out1.wav keep.wav
keep="$(md5sum <keep.wav)"
expect_error "bad input keeps old output" "3 channels" "$zr4" render three.wav keep.wav
[ "$(md5sum <keep.wav)" = "$keep" ] && pass "old output kept" || fail "old output changed"

# A write that fails half-way (file size limit) leaves no output and no temporary.
sox -n -r 48000 -b 16 -c 2 inlong.wav synth 3 sine 440
expect_error "write failure" "cannot write" bash -c "trap '' XFSZ; ulimit -f 200; exec '$zr4' render inlong.wav outbig.wav"
[ ! -e outbig.wav ] && pass "no half-written output" || fail "half-written output left"
rm -f out*.wav out*.aiff
expect_clean_dir "after failures"

finish "all render checks passed"
