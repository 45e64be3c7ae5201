#!/usr/bin/env bash
# zr4 render against damaged headers (WAV, RF64, AIFF, AIFC): every file cut at every
# byte of its header, and a few more into its audio, is refused with one line naming
# where it ends (status 2, an existing output left as it was) or renders what it holds
# (status 3); headers whose fields contradict each other are refused by name; never a
# crash, never status 0 for a file whose header promised audio it lacks.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/tool.sh"

# Writes the intact files (half a 440 Hz sine at 48 kHz, 96000 mono 16-bit frames,
# 192000 bytes of audio) and the damaged ones, and prints one case a line:
#   file|expected status|expected stderr fragment (empty for none)|expected output frames
# The expectations come from the layout written here, not from the tool.
python3 - >cases.txt <<'PY'
import math, struct

frames, rate = 96000, 48000
audio_le = b"".join(struct.pack("<h", int(round(16383 * math.sin(2 * math.pi * 440 * i / rate)))) for i in range(frames))
audio_be = b"".join(struct.pack(">h", int(round(16383 * math.sin(2 * math.pi * 440 * i / rate)))) for i in range(frames))
audio_bytes = len(audio_le)

def chunk_le(cid, body): return cid + struct.pack("<I", len(body)) + body
def chunk_be(cid, body): return cid + struct.pack(">I", len(body)) + body
def rate80(r):
    m, e = math.frexp(r)
    return struct.pack(">HQ", 16383 + e - 1, int(m * 2 ** 64))

fmt16 = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
comm = struct.pack(">hIh", 1, frames, 16) + rate80(rate)
ssnd_head = struct.pack(">II", 0, 0)

# Each layout: the chunks in order as (id, body bytes zr4 must read, body), and the
# messages for a file that ends inside each part.
def wav(outer, ds64=None, data_size=None):
    parts = []
    if ds64 is not None:
        parts.append((b"ds64", 16, ds64, "RF64 ds64 chunk"))
    parts.append((b"fmt ", 16, fmt16, "WAV format chunk"))
    head = b"data" + struct.pack("<I", audio_bytes if data_size is None else data_size)
    body = b"".join(chunk_le(cid, b) for cid, _, b, _ in parts) + head
    whole = outer + struct.pack("<I", 4 + len(body) + audio_bytes) + b"WAVE" + body + audio_le
    return whole, parts

def aiff(kind):
    c = comm + (b"NONE\x00\x00" if kind == b"AIFC" else b"")
    parts = [(b"COMM", 22 if kind == b"AIFC" else 18, c, "AIFF COMM chunk"),
             (b"SSND", 8, ssnd_head + audio_be, "AIFF SSND chunk header")]
    body = b"".join(chunk_be(cid, b) for cid, _, b, _ in parts)
    return b"FORM" + struct.pack(">I", 4 + len(body)) + kind + body, parts

def emit(name, data, status, fragment, out_frames):
    open(name, "wb").write(data)
    print(f"{name}|{status}|{fragment}|{out_frames}")

def sweep(stem, whole, parts, is_wav):
    """Every cut from 0 bytes to 9 bytes into the audio."""
    # Where each part's header and needed fields lie, and where the audio starts.
    spans, pos = [], 12
    for cid, need, body, what in parts:
        spans.append((pos, pos + 8, pos + 8 + need, cid, what))
        pos += 8 + len(body) + (len(body) & 1)
    if is_wav:
        data_start = pos + 8
    else:
        data_start = spans[-1][1] + 8  # SSND: after its offset and block size
    for cut in range(0, data_start + 10):
        name = f"cut-{stem}-{cut:03d}"
        if cut < 12:
            emit(name, whole[:cut], 2, "is not a WAV or AIFF file", "")
            continue
        if cut >= data_start:
            held = cut - data_start
            emit(name, whole[:cut], 3, f"claims {audio_bytes} bytes of audio, the file holds {held}", held // 2)
            continue
        seen = [s[3] for s in spans if s[1] <= cut]  # chunks whose header is complete
        inside = [s for s in spans if s[1] <= cut < s[2]]
        if inside:
            s = inside[0]
            emit(name, whole[:cut], 2, f"is cut short inside its {s[4]} ({cut - s[1]} of {s[2] - s[1]} bytes)", "")
        elif is_wav and b"fmt " not in seen:
            emit(name, whole[:cut], 2, "has no WAV format chunk before its audio", "")
        elif not is_wav and b"COMM" not in seen:
            emit(name, whole[:cut], 2, "has no AIFF COMM chunk", "")
        else:
            emit(name, whole[:cut], 2, "has no audio data chunk", "")

ds64 = struct.pack("<QQQI", 0, audio_bytes, frames, 0)
files = {
    "wav": wav(b"RIFF") + (True,),
    "rf64": wav(b"RF64", ds64, 0xFFFFFFFF) + (True,),
    "aiff": aiff(b"AIFF") + (False,),
    "aifc": aiff(b"AIFC") + (False,),
}
for stem, (whole, parts, is_wav) in files.items():
    ext = "wav" if is_wav else "aiff"
    emit(f"intact-{stem}.{ext}", whole, 0, "", frames)
    sweep(stem, whole, parts, is_wav)

# RF64 whose data size is the placeholder with no true size anywhere: no ds64 at all,
# or a ds64 too short to hold the size.
emit("rf64-no-ds64.wav", wav(b"RF64", None, 0xFFFFFFFF)[0], 2,
     "RF64 file without a ds64 chunk before its audio", "")
emit("rf64-short-ds64.wav", wav(b"RF64", struct.pack("<Q", 0), 0xFFFFFFFF)[0], 2,
     "damaged RF64 ds64 chunk (8 bytes, at least 16 needed)", "")
emit("rf64-empty-ds64.wav", wav(b"RF64", b"", 0xFFFFFFFF)[0], 2,
     "damaged RF64 ds64 chunk (0 bytes, at least 16 needed)", "")
# An RF64 whose ds64 claims twice the audio it holds renders what it holds.
emit("rf64-overclaim.wav", wav(b"RF64", struct.pack("<QQQI", 0, 2 * audio_bytes, 2 * frames, 0), 0xFFFFFFFF)[0],
     3, f"claims {2 * audio_bytes} bytes of audio, the file holds {audio_bytes}", frames)
# An RF64 small enough to give its size in the data chunk needs no ds64.
emit("rf64-plain-size.wav", wav(b"RF64", None, audio_bytes)[0], 0, "", frames)

# Fields that contradict each other.
whole, _ = wav(b"RIFF")
short_fmt = bytearray(whole); short_fmt[16:20] = struct.pack("<I", 14)
emit("wav-fmt14.wav", bytes(short_fmt), 2, "damaged WAV format chunk (14 bytes, at least 16 needed)", "")
ext_fmt = struct.pack("<HHIIHH", 0xFFFE, 1, rate, rate * 2, 2, 16) + b"\x00\x00"
body = chunk_le(b"fmt ", ext_fmt) + b"data" + struct.pack("<I", audio_bytes)
emit("wav-ext18.wav", b"RIFF" + struct.pack("<I", 4 + len(body) + audio_bytes) + b"WAVE" + body + audio_le, 2,
     "damaged WAV format chunk (extensible, 18 bytes, at least 26 needed)", "")
whole, _ = aiff(b"AIFF")
at = whole.index(b"SSND")
far = bytearray(whole); far[at + 8:at + 12] = struct.pack(">I", audio_bytes + 1)
emit("aiff-offset-beyond.aiff", bytes(far), 2, f"audio offset ({audio_bytes + 1} bytes) lies beyond", "")
tiny = bytearray(whole); tiny[at + 4:at + 8] = struct.pack(">I", 4)
emit("aiff-ssnd4.aiff", bytes(tiny), 2, "damaged AIFF SSND chunk (4 bytes, at least 8 needed)", "")
whole, _ = aiff(b"AIFC")
at = whole.index(b"COMM")
short_comm = whole[:at + 4] + struct.pack(">I", 18) + comm + whole[at + 8 + 24:]
emit("aifc-comm18.aiff", short_comm, 2, "damaged AIFF COMM chunk (18 bytes, at least 22 needed)", "")
PY
[ -s cases.txt ] || { echo "FAIL: no cases written"; exit 1; }

# An existing output every refusal must leave as it was.
cp intact-wav.wav keep.wav
keep="$(md5sum <keep.wav)"
count=0
while IFS='|' read -r name status fragment out_frames; do
  count=$((count + 1))
  cmp -s keep.wav intact-wav.wav || cp intact-wav.wav keep.wav # one failure is not blamed on the next
  target=keep.wav
  [ "$status" -ne 2 ] && target=out.wav
  rm -f out.wav
  timeout 60 "$zr4" render "$name" "$target" </dev/null >/dev/null 2>err.txt; rc=$?
  lines="$(wc -l <err.txt)"
  if [ "$rc" -ne "$status" ]; then
    fail "$name: status $rc, expected $status ($(head -c 300 err.txt))"
  elif [ "$status" -eq 0 ] && [ "$lines" -ne 0 ]; then
    fail "$name: a warning for an intact file: $(cat err.txt)"
  elif [ "$status" -ne 0 ] && { [ "$lines" -ne 1 ] || ! grep -qF -- "$fragment" err.txt; }; then
    fail "$name: stderr should be one line saying '$fragment': $(head -c 300 err.txt)"
  elif [ "$status" -eq 2 ] && [ "$(md5sum <keep.wav)" != "$keep" ]; then
    fail "$name: the existing output changed"
  elif [ "$status" -ne 2 ] && [ "$(soxi -s out.wav 2>/dev/null)" != "$out_frames" ]; then
    fail "$name: output has $(soxi -s out.wav 2>&1) frames, expected $out_frames"
  elif [ "$status" -ne 2 ] && [ "$out_frames" -gt 4800 ] \
       && ! sox out.wav -n stat 2>&1 | awk '/RMS +amplitude/ { exit !($3 > 0.1) }'; then
    fail "$name: the audio it holds did not come through"
  elif [ -n "$(find . -maxdepth 1 -name '.*' -type f)" ]; then
    fail "$name: left a temporary file: $(find . -maxdepth 1 -name '.*' -type f)"
  else
    [ "$status" -ne 0 ] && [ "${name#cut-}" = "$name" ] && pass "$name: status $rc: $(cat err.txt)"
    [ "$status" -eq 0 ] && pass "$name: status 0, $out_frames frames"
  fi
done <cases.txt
[ "$count" -gt 250 ] && pass "$count header cases run" || fail "only $count header cases"

finish "zr4 headers: all checks passed"
