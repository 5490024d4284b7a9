#!/usr/bin/env bash
# Usage: bench/compare.sh [--check]
#
# Times markwright-rtf against other programs that colour HTML as RTF, on one
# generated HTML corpus of 20 MB (the same bytes on every run and machine):
#
#   markwright-rtf --as html          the whole file
#   highlight -O rtf --syntax html    the whole file
#   pygmentize -l html -f rtf         a 2 MB slice (its first pages), scaled
#   wc -l                             the whole file: the floor of a byte scan
#
# and prints each throughput in MB/s (10^6 bytes per second of source) and
# the ratios that markwright-rtf aims at: at least 100 times the throughput of
# highlight, and at most 4 times the time of wc -l. Each time is the best of
# several runs, with the file in the page cache and the output going to
# /dev/null. --check makes a missed aim the exit status (1).
#
# Builds markwright-rtf and the corpus maker in build-bench (Release), and
# installs highlight and python3-pygments through apt-get when they are
# missing. Set MARKWRIGHT_CORPUS_MB to time another size.
set -euo pipefail
cd "$(dirname "$0")/.."

Check=0
case "${1:-}" in
  --check) Check=1 ;;
  "") ;;
  *) echo "Usage: bench/compare.sh [--check]" >&2; exit 2 ;;
esac

Build=build-bench
Out=bench/out
CorpusBytes=$(( ${MARKWRIGHT_CORPUS_MB:-20} * 1000000 ))
SliceBytes=2000000

source scripts/deps.sh
markwright_install "${MARKWRIGHT_BUILD_PACKAGES[@]}" highlight python3-pygments

echo "== Building markwright-rtf and markwright-corpus (Release) in $Build"
cmake -S . -B "$Build" -DCMAKE_BUILD_TYPE=Release -DMARKWRIGHT_TESTS=OFF >/dev/null
cmake --build "$Build" -j"$(nproc)" --target markwright-rtf markwright-corpus >"$Build/compare-build.log" 2>&1 ||
  { cat "$Build/compare-build.log"; exit 1; }

mkdir -p "$Out"
Corpus=$Out/corpus.html
Slice=$Out/slice.html
"$Build/bench/markwright-corpus" html "$CorpusBytes" >"$Corpus"
"$Build/bench/markwright-corpus" html "$SliceBytes" >"$Slice"
# The generator writes whole pages from one seed: the slice is the corpus's
# own beginning.
cmp -s -n "$(stat -c %s "$Slice")" "$Slice" "$Corpus" || { echo "The slice is not the corpus's beginning" >&2; exit 1; }
CorpusSize=$(stat -c %s "$Corpus")
SliceSize=$(stat -c %s "$Slice")
echo "   corpus: $CorpusSize bytes, $(wc -l <"$Corpus") lines; slice: $SliceSize bytes"

# Prints the best wall time, in seconds, of Runs runs of the command, with
# its output discarded; fails when the command does.
best_time() {
  local Runs=$1; shift
  local Best="" Start End Took
  for ((I = 0; I < Runs; ++I)); do
    Start=$EPOCHREALTIME
    "$@" >/dev/null
    End=$EPOCHREALTIME
    Took=$(awk -v s="$Start" -v e="$End" 'BEGIN { printf "%.6f", e - s }')
    if [ -z "$Best" ] || awk -v t="$Took" -v b="$Best" 'BEGIN { exit !(t < b) }'; then
      Best=$Took
    fi
  done
  echo "$Best"
}

# Every program must succeed on the corpus, and markwright-rtf must write a
# whole document, before its time means anything.
Document=$Out/corpus.rtf
"$Build/markwright-rtf" --as html "$Corpus" >"$Document"
[ "$(head -c 5 "$Document")" = '{\rtf' ] && [ "$(tail -c 1 "$Document")" = '}' ] ||
  { echo "markwright-rtf wrote no whole RTF document" >&2; exit 1; }
echo "   markwright-rtf: $(stat -c %s "$Document") bytes of RTF"
rm -f "$Document"
cat "$Corpus" "$Slice" >/dev/null

# The Debian package's, not one that a Python environment puts first.
Pygmentize=/usr/bin/pygmentize
[ -x "$Pygmentize" ] || Pygmentize=pygmentize
echo "   $(highlight --version | grep -m1 version | sed "s/^ *//"); $("$Pygmentize" -V | cut -d, -f1)"

echo "== Timing (best of several runs; load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
WcTime=$(best_time 7 wc -l "$Corpus")
MwTime=$(best_time 7 "$Build/markwright-rtf" --as html "$Corpus")
HlTime=$(best_time 2 highlight -O rtf --syntax html -i "$Corpus")
PyTime=$(best_time 1 "$Pygmentize" -l html -f rtf "$Slice")

awk -v wc="$WcTime" -v mw="$MwTime" -v hl="$HlTime" -v py="$PyTime" \
    -v size="$CorpusSize" -v slice="$SliceSize" -v check="$Check" '
function mbs(bytes, seconds) { return bytes / 1e6 / seconds }
BEGIN {
  printf "   %-34s %10s %12s\n", "program", "seconds", "MB/s"
  printf "   %-34s %10.4f %12.1f\n", "markwright-rtf --as html", mw, mbs(size, mw)
  printf "   %-34s %10.4f %12.1f\n", "highlight -O rtf --syntax html", hl, mbs(size, hl)
  printf "   %-34s %10.4f %12.1f   (on the 2 MB slice)\n", "pygmentize -l html -f rtf", py, mbs(slice, py)
  printf "   %-34s %10.4f %12.1f\n", "wc -l", wc, mbs(size, wc)
  vsHighlight = mbs(size, mw) / mbs(size, hl)
  vsPygments = mbs(size, mw) / mbs(slice, py)
  vsWc = mw / wc
  print "== Ratios"
  printf "   throughput, markwright-rtf / highlight:  %8.1f   (aim: at least 100)  %s\n", vsHighlight, (vsHighlight >= 100 ? "met" : "MISSED")
  printf "   throughput, markwright-rtf / pygmentize: %8.1f\n", vsPygments
  printf "   time, markwright-rtf / wc -l:            %8.2f   (aim: at most 4)     %s\n", vsWc, (vsWc <= 4 ? "met" : "MISSED")
  exit (check && (vsHighlight < 100 || vsWc > 4)) ? 1 : 0
}'
