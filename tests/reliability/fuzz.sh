#!/usr/bin/env bash
# Builds the libFuzzer targets (they live in the clang sanitizer tree, preset asan, beside the
# tests) and runs each on a scratch copy of its seed corpus in tests/reliability/fuzz/corpus/,
# all targets at once.
#   fuzz.sh            short form: a fixed seed and 20000 inputs per target (seconds)
#   fuzz.sh SECONDS    long form: SECONDS of fuzzing per target (600 = 10 CPU-minutes)
# Prints "fuzz <target>: N inputs in S s, 0 crashes" per target; exits non-zero on a crash.
# QUAFFORA_FUZZ_NO_BUILD=1: the tree is already built (scripts/test).
set -euo pipefail
cd "$(dirname "$0")/../.."
targets=(scenario catalogue config settings_values picture)
if [ -z "${QUAFFORA_FUZZ_NO_BUILD:-}" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "${JOBS:-$(nproc)}" $(printf -- '--target fuzz_%s ' "${targets[@]}") >/dev/null
fi
work=$(mktemp -d -t quaffora-fuzz-XXXXXX)
if [ $# -ge 1 ]; then limit=(-max_total_time="$1"); else limit=(-runs=20000 -seed=1); fi
run_one() {  # target: its log, its crashes folder, and a line of its result in $work/<target>.result
  local t=$1 start rc=0
  mkdir -p "$work/$t" "$work/$t-crashes"
  start=$(date +%s)
  ASAN_OPTIONS=detect_leaks=1 build/asan/tests/reliability/fuzz/fuzz_$t "${limit[@]}" -print_final_stats=1 \
    -artifact_prefix="$work/$t-crashes/" "$work/$t" "tests/reliability/fuzz/corpus/$t" >"$work/$t.log" 2>&1 || rc=$?
  echo "$rc $(( $(date +%s) - start ))" >"$work/$t.result"
}
for t in "${targets[@]}"; do run_one "$t" & done
wait
status=0
for t in "${targets[@]}"; do
  read -r rc secs <"$work/$t.result"
  if [ "$rc" -eq 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $t: $runs inputs in $secs s, 0 crashes"
  else
    echo "fuzz $t: CRASH, see $work/$t.log and $work/$t-crashes/"
    tail -20 "$work/$t.log"
    status=1
  fi
done
exit $status
