#!/usr/bin/env bash
# zr4 and the file system: inputs that are not regular files (devices, FIFOs,
# directories) and oversized state files are refused at once with one line; outputs
# written through symbolic links land in the link's target, beside which the
# temporary file lives; a replaced output keeps its permission bits.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/tool.sh"
umask 022
mode() { stat -c '%a' "$1"; }

sox -n -r 48000 -b 16 -c 2 in.wav synth 0.3 sine 440 gain -6
"$zr4" state save state.bin --program 3 2>err.txt || fail "state save: $(cat err.txt)"
mkfifo fifo
mkdir adir

# Inputs: each refused before anything is read, and nothing is written.
for bad in /dev/zero fifo adir; do
  case "$bad" in adir) why="is a directory" ;; *) why="not a regular file" ;; esac
  expect_error "render input $bad" "$why" "$zr4" render "$bad" out.wav
  expect_error "render --state $bad" "$why" "$zr4" render --state "$bad" in.wav out.wav
  expect_error "state show $bad" "$why" "$zr4" state show "$bad"
done
[ ! -e out.wav ] && pass "no output after refused inputs" || fail "output written after a refused input"

# State files: one over the size limit is refused without being read; one at the
# limit is read (and found not to be a state chunk).
head -c 65537 /dev/zero >big.bin
head -c 65536 /dev/zero >almost.bin
expect_error "state show over the size limit" "too large" "$zr4" state show big.bin
expect_error "render --state over the size limit" "too large" "$zr4" render --state big.bin in.wav out.wav
expect_error "state show at the size limit" "not a ZR-4 state chunk" "$zr4" state show almost.bin

# A chunk in the right envelope and under the limit, but nested 9000 levels deep, is
# refused with one line, never parsed recursively (that crashes on a small stack).
python3 - <<'PY'
import struct
text = ('<ZR4 program="0">' + '<a>' * 9000 + '</a>' * 9000 + '</ZR4>').encode() + b"\0"
open("deep.bin", "wb").write(b"VC2!" + struct.pack("<I", len(text)) + text)
PY
expect_error "deeply nested state" "not a ZR-4 state chunk" "$zr4" state show deep.bin

# Chunks with an instruction between text inside the root, which once sent the
# framework's parser into an endless loop, are refused at once and left as they were.
python3 - <<'PY'
import struct
open("tiny-pi.bin", "wb").write(b"VC2!" + struct.pack("<I", 19) + b"<ZR4>a<?p?>a</ZR4>\0")
saved = open("state.bin", "rb").read()
text = saved[8:].replace(b"/><PARAM", b"/>x<?p?>x<PARAM", 1)
open("real-pi.bin", "wb").write(b"VC2!" + struct.pack("<I", len(text)) + text)
PY
for bad in tiny-pi.bin real-pi.bin; do
  before=$(md5sum <"$bad")
  expect_error "state show $bad" "not a ZR-4 state chunk" timeout 10 "$zr4" state show "$bad"
  [ "$(md5sum <"$bad")" = "$before" ] && pass "$bad unchanged" || fail "$bad was changed"
done

# Outputs that are not regular files are refused, never replaced.
expect_error "state save into a FIFO" "not a regular file" "$zr4" state save fifo
[ -p fifo ] && pass "FIFO still a FIFO" || fail "the FIFO was replaced"
expect_error "state save onto a directory" "is a directory" "$zr4" state save adir

# Writes through links: the link stays a link, its target gets the contents, and
# every writing command does it (render, state save, texture, snapshot).
mkdir -p sub/deeper
ln -s ../sub/deeper/real.wav adir/rel.wav      # relative, resolved from the link's own directory
ln -s adir/rel.wav chain.wav                   # a link to a link
"$zr4" render in.wav chain.wav >/dev/null 2>err.txt || fail "render through links: $(cat err.txt)"
if [ -L chain.wav ] && [ -L adir/rel.wav ] && [ -f sub/deeper/real.wav ] \
   && [ "$(soxi -s sub/deeper/real.wav 2>/dev/null)" = "$(soxi -s in.wav)" ]; then
  pass "render through two links wrote the final target"
else
  fail "render through links: $(ls -l chain.wav adir sub/deeper 2>&1 | tr '\n' ' ')"
fi
cp sub/deeper/real.wav before.wav
"$zr4" render --program 5 in.wav "$work/chain.wav" >/dev/null 2>err.txt || fail "second render: $(cat err.txt)"
[ -L chain.wav ] && ! cmp -s before.wav sub/deeper/real.wav && pass "existing link target replaced, link kept" \
  || fail "existing link target not replaced through the link"

ln -s "$work/sub/state-target.bin" state-link.bin # absolute
"$zr4" state save state-link.bin --program 7 2>err.txt || fail "state save through a link: $(cat err.txt)"
[ -L state-link.bin ] && "$zr4" state show sub/state-target.bin 2>/dev/null | head -n1 | grep -q '^program 7 ' \
  && pass "state save through a link" || fail "state save did not write the link's target"

ln -s sub/tex.png tex-link.png
"$zr4" texture --size 8x8 tex-link.png 2>err.txt || fail "texture through a link: $(cat err.txt)"
[ -L tex-link.png ] && [ -s sub/tex.png ] && pass "texture through a link" || fail "texture did not write the link's target"

ln -s sub/widgets.png widgets-link.png
"$zr4" snapshot widgets widgets-link.png 2>err.txt || fail "snapshot through a link: $(cat err.txt)"
[ -L widgets-link.png ] && [ -s sub/widgets.png ] && pass "snapshot through a link" \
  || fail "snapshot did not write the link's target"

# A link to a command's own input is refused: writing through it would destroy the input.
ln -s ../state.bin sub/state-alias.png
before="$(md5sum <state.bin)"
expect_error "snapshot through a link to its state" "refusing to overwrite" \
  "$zr4" snapshot editor sub/state-alias.png --state state.bin
[ "$(md5sum <state.bin)" = "$before" ] && pass "state input unchanged" || fail "state input overwritten"

ln -s nodir/x.bin dangling.bin
expect_error "link into a missing directory" "no such directory" "$zr4" state save dangling.bin

# Permission bits of a replaced file are kept, directly and through a link; a new
# file follows the umask.
cp state.bin private.bin && chmod 600 private.bin
"$zr4" state save private.bin --program 2 2>err.txt || fail "state save over a 0600 file: $(cat err.txt)"
[ "$(mode private.bin)" = 600 ] && pass "0600 state file stays 0600" || fail "0600 state file became $(mode private.bin)"
chmod 640 sub/deeper/real.wav
"$zr4" render in.wav chain.wav >/dev/null 2>err.txt || fail "render over a 0640 target: $(cat err.txt)"
[ "$(mode sub/deeper/real.wav)" = 640 ] && pass "0640 target through a link stays 0640" \
  || fail "0640 target became $(mode sub/deeper/real.wav)"
chmod 755 sub/tex.png
"$zr4" texture --size 8x8 --seed 3 sub/tex.png 2>err.txt || fail "texture over a 0755 file: $(cat err.txt)"
[ "$(mode sub/tex.png)" = 755 ] && pass "0755 picture stays 0755" || fail "0755 picture became $(mode sub/tex.png)"
(umask 077 && "$zr4" state save new-private.bin) 2>err.txt || fail "state save with umask 077: $(cat err.txt)"
[ "$(mode new-private.bin)" = 600 ] && pass "new file follows the umask" || fail "new file under umask 077 is $(mode new-private.bin)"

# No temporary file left anywhere.
stray="$(find . -name '.*' ! -name . | tr '\n' ' ')"
[ -z "$stray" ] && pass "no temporary files left" || fail "temporary files left: $stray"

finish "zr4 files: all checks passed"
