# Sourced by the zr4 script tests: the tool under test, a scratch directory to work in
# (removed on exit), pass/fail bookkeeping and the one-line error check.
# Expects: $1 = build directory.
set -u
build="$(cd "${1:?usage: $(basename "$0") BUILD_DIR}" && pwd)"
zr4="$build/zr4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Expects a prompt failure (a FIFO input must not block it) with exactly one line on
# stderr matching $2, case-insensitively.
expect_error() {
  local what="$1" pattern="$2" rc; shift 2
  timeout 120 "$@" >out.txt 2>err.txt; rc=$?
  if [ "$rc" -eq 0 ]; then
    fail "$what: succeeded"
  elif [ "$rc" -eq 124 ]; then
    fail "$what: still running after 120 s"
  elif [ "$(wc -l <err.txt)" -ne 1 ]; then
    fail "$what: $(wc -l <err.txt) stderr lines: $(head -c 400 err.txt)"
  elif ! grep -qi -- "$pattern" err.txt; then
    fail "$what: unexpected message: $(cat err.txt)"
  else
    pass "$what: $(cat err.txt)"
  fi
}

# The last line of a script: its verdict and exit status.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
}
