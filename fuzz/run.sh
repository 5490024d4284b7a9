#!/usr/bin/env bash
# Usage: fuzz/run.sh [SECONDS]
#
# Builds every fuzz/NAME_fuzz.cpp with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz (fuzz/CMakeLists.txt links each
# with the Qt-free core), then runs each fuzzer for SECONDS seconds (default
# 20; 0 only builds), as many at a time as there are cores. A fuzzer starts
# from its seeds in fuzz/seeds/NAME/ and the corpus it kept from earlier runs
# in fuzz/corpus-NAME/, and uses the dictionary fuzz/NAME.dict when there is
# one. Exits 1 when a fuzzer reports anything (a crash, a failed check, a
# leak, a slow input): its log is printed and the input that did it is kept
# in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

Duration=${1:-20}
if ! [[ $Duration =~ ^[0-9]+$ ]]; then
  echo "Usage: fuzz/run.sh [SECONDS]" >&2
  exit 2
fi
Build=build-fuzz
Findings=$Build/findings
# The longest input tried: three times the tokenizer's buffer, so that tokens
# straddle refills and outgrow the buffer.
MaxLen=12288

source scripts/deps.sh
markwright_install "${MARKWRIGHT_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

echo "== Building the fuzzers (clang, ASan, UBSan) in $Build"
cmake -S fuzz -B "$Build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >/dev/null
cmake --build "$Build" -j"$(nproc)" >"$Build/build.log" 2>&1 || { cat "$Build/build.log"; exit 1; }

Targets=()
for Source in fuzz/*_fuzz.cpp; do
  [ -e "$Source" ] || continue
  Targets+=("$(basename "$Source" .cpp)")
done
if [ "${#Targets[@]}" -eq 0 ]; then
  echo "No fuzz/*_fuzz.cpp to run" >&2
  exit 1
fi
[ "$Duration" -eq 0 ] && { echo "Built: ${Targets[*]}"; exit 0; }

rm -rf "$Findings"
mkdir -p "$Findings"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
# A small quarantine still catches a use after free within one input, and
# spares the fresh pages that the default one costs on every allocation.
export ASAN_OPTIONS=quarantine_size_mb=32${ASAN_OPTIONS:+:$ASAN_OPTIONS}

# Runs one fuzzer; its status is the fuzzer's.
run_one() {
  local Target=$1 Name=${1%_fuzz}
  local Corpus=fuzz/corpus-$Name
  local Args=(-max_total_time="$Duration" -timeout=10 -rss_limit_mb=2048 -max_len=$MaxLen -len_control=20
              -print_final_stats=1 -artifact_prefix="$Findings/$Name-")
  [ -f "fuzz/$Name.dict" ] && Args+=(-dict="fuzz/$Name.dict")
  mkdir -p "$Corpus"
  local Dirs=("$Corpus")
  [ -d "fuzz/seeds/$Name" ] && Dirs+=("fuzz/seeds/$Name")
  # The fuzzer stops itself after Duration; the outer limit catches a hang
  # in the fuzzer's own start-up or shut-down.
  timeout -k 10 $((Duration + 120)) "$Build/$Target" "${Args[@]}" "${Dirs[@]}" >"$Findings/$Name.log" 2>&1
}

echo "== Running ${#Targets[@]} fuzzers for ${Duration}s each"
Jobs=$(nproc)
declare -A TargetOf=()
Failed=()
# Waits for whichever fuzzer ends first and reports it.
reap() {
  local Pid Status=0
  wait -n -p Pid || Status=$?
  local Target=${TargetOf[$Pid]}
  unset "TargetOf[$Pid]"
  if [ "$Status" -eq 0 ]; then
    local Runs
    Runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$Findings/${Target%_fuzz}.log" | grep -o '[0-9]*$' || echo '?')
    echo "   $Target: $Runs runs, no finding"
  else
    Failed+=("$Target")
    echo "   $Target: FINDING (status $Status)"
  fi
}
for Target in "${Targets[@]}"; do
  while [ "${#TargetOf[@]}" -ge "$Jobs" ]; do reap; done
  run_one "$Target" &
  TargetOf[$!]=$Target
done
while [ "${#TargetOf[@]}" -gt 0 ]; do reap; done

if [ "${#Failed[@]}" -ne 0 ]; then
  for Target in "${Failed[@]}"; do
    echo
    echo "== $Target: tail of $Findings/${Target%_fuzz}.log"
    tail -n 60 "$Findings/${Target%_fuzz}.log"
  done
  echo
  echo "Fuzzing found problems in: ${Failed[*]}; the inputs are in $Findings/" >&2
  exit 1
fi
echo "== Fuzzing: no finding"
