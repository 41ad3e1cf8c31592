#!/usr/bin/env bash
# The verify run as a whole process (start, load, first frame, exit) against rawverify, which only loads
# the same PDF and renders page 1 at 1920 x 1080. Medians over repeated runs, alternating the two.
set -euo pipefail
dir=${BUILD_DIR:?}
runs=${RUNS:-9}
deck=$dir/bench-deck.pdf
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen
# The deck generator needs a platform for its fonts, so it runs after the export above.
[ -f "$deck" ] || "$dir/tools/makedeck" "$deck" 12 >/dev/null

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
app=() ref=()
for _ in $(seq "$runs"); do
  t=$(now); "$dir/app/KorlamiPDFpresenter" --verify "$deck" >/dev/null 2>&1; app+=($(( $(now) - t )))
  t=$(now); "$dir/bench/rawverify" "$deck" >/dev/null 2>&1; ref+=($(( $(now) - t )))
done
a=$(printf '%s\n' "${app[@]}" | median)
r=$(printf '%s\n' "${ref[@]}" | median)
awk -v a="$a" -v r="$r" 'BEGIN {
  printf "verify run: %.1f ms, reference (load + render page 1 at 1920x1080): %.1f ms, ratio %.2f (target <= 1.25)\n",
    a / 1e6, r / 1e6, a / r }'
