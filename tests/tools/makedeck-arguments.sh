#!/usr/bin/env bash
# makedeck-arguments.sh MAKEDECK: help and unknown options print the usage and write no file; a
# plain call, a page count and a name after "--" write the PDF they name.
set -euo pipefail
makedeck=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
nothing_written() { [ -z "$(ls -A)" ] || fail "$1 wrote $(ls -A)"; }

for help in --help -h; do
  out=$("$makedeck" "$help" 2>err) || fail "$help exits with $?"
  grep -q '^usage: makedeck' <<<"$out" || fail "$help prints no usage on stdout: $out"
  ! grep -q 'usage' err || fail "$help prints its usage as an error"
  rm -f err
  nothing_written "$help"
done

"$makedeck" deck.pdf --help >out 2>/dev/null || fail "--help after a name exits with $?"
grep -q '^usage: makedeck' out || fail "--help after a name prints no usage"
rm -f out
nothing_written "--help after a name"

for bad in --bogus -x --report=3; do
  status=0
  "$makedeck" "$bad" deck.pdf >/dev/null 2>err || status=$?
  [ "$status" -eq 1 ] || fail "$bad exits with $status"
  grep -q "unknown option $bad" err || fail "$bad is not named: $(cat err)"
  grep -q '^usage: makedeck' err || fail "$bad prints no usage"
  rm -f err
  nothing_written "$bad"
done

"$makedeck" deck.pdf 2 >/dev/null || fail "a plain call exits with $?"
[ "$(head -c 5 deck.pdf)" = "%PDF-" ] || fail "a plain call writes no PDF"
"$makedeck" -- -dash.pdf 1 >/dev/null || fail "a name after -- exits with $?"
[ "$(head -c 5 -- -dash.pdf)" = "%PDF-" ] || fail "a name after -- writes no PDF"
echo "makedeck arguments: OK"
