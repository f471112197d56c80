#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan; preset "fuzz") and runs each on a scratch copy
# of its seed corpus in tests/reliability/fuzz/corpus/.
#   fuzz.sh            short form: a fixed seed and 20000 inputs per target (seconds)
#   fuzz.sh SECONDS    long form: SECONDS of fuzzing per target (600 = 10 CPU-minutes)
# Prints "fuzz <target>: N inputs in S s, 0 crashes" per target; exits non-zero on a crash.
set -euo pipefail
cd "$(dirname "$0")/../.."
targets=(scenario catalogue config settings_values picture)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" $(printf -- '--target fuzz_%s ' "${targets[@]}") >/dev/null
work=$(mktemp -d -t quaffora-fuzz-XXXXXX)
status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$work/$t-crashes"
  if [ $# -ge 1 ]; then limit=(-max_total_time="$1"); else limit=(-runs=20000 -seed=1); fi
  start=$(date +%s)
  if ASAN_OPTIONS=detect_leaks=1 build/fuzz/tests/reliability/fuzz/fuzz_$t "${limit[@]}" -print_final_stats=1 \
       -artifact_prefix="$work/$t-crashes/" "$work/$t" "tests/reliability/fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $t: $runs inputs in $(( $(date +%s) - start )) s, 0 crashes"
  else
    echo "fuzz $t: CRASH, see $work/$t.log and $work/$t-crashes/"
    tail -20 "$work/$t.log"
    status=1
  fi
done
exit $status
