#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (preset "fuzz": clang, ASan + UBSan).
#   scripts/fuzz.sh short [TARGET...]   each target (or those named) for FUZZ_SHORT_SECONDS
#                                       (default 10), as the tests do
#   scripts/fuzz.sh long [TARGET...]    each target (or those named) for FUZZ_LONG_SECONDS
#                                       (default 600), with one worker per core (FUZZ_JOBS,
#                                       default all of them)
# Seeds come from fuzz/corpus/<target>/ and are never written to; what a run finds goes to
# build/fuzz/corpus/<target>/, crashes to build/fuzz/artifacts/. Prints one figure line per
# target and fails when a target found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(cmdline parse_command_line format block_record strip_backslashes profile log_tail kdb_command guidll
  msiexec_line command_text language_list statusmon statusmon_datagram program_name
  setupsim_options)
OUT=build/fuzz

# Allocation and free stacks two frames deep (the allocator and its caller) instead of 30:
# recording them is a fifth of the time of the targets that allocate most. Detection is the
# same (at one frame or none LeakSanitizer reports no leaks, so not less than two); for a
# finding's full stacks run its artifact again with ASAN_OPTIONS=malloc_context_size=30.
export ASAN_OPTIONS="malloc_context_size=2${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# What LeakSanitizer may report that is not a target's leak (fuzz/lsan-suppressions.txt).
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Longest input per target where what the target reads has a bound: values and tokens are
# read into 260- and 520-byte buffers, so inputs a little over twice the larger one reach
# every cut, and longer ones only make each of the many reads of a file slower. setupsim's
# options take the same: sixteen arguments in 1,100 bytes reach every option and every
# form of path, and longer ones only make longer chains of folders and keys.
declare -A MAX_LEN=([cmdline]=1100 [parse_command_line]=1100 [profile]=1100 [language_list]=1100
  [setupsim_options]=1100)

build_targets() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j2
}

# Runs one target for SECONDS with JOBS workers (1: in this process); prints
# "<target>: <executions> executions, <crashes>".
run_target() {
  local target=$1 seconds=$2 jobs=$3 log rc=0
  log="$OUT/logs/$target.log"
  mkdir -p "$OUT/corpus/$target" "$OUT/artifacts/$target" "$OUT/logs"
  local options=()
  [ -n "${MAX_LEN[$target]:-}" ] && options+=(-max_len="${MAX_LEN[$target]}")
  [ "$jobs" -gt 1 ] && options+=(-fork="$jobs")
  "$OUT/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 "${options[@]}" \
    -print_final_stats=1 -artifact_prefix="$OUT/artifacts/$target/" \
    "$OUT/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
  # With workers, the parent's "#<executions>: ... time: <seconds>s" lines count them all
  # (the final statistics are only the last worker's); its last lines come after the time
  # asked, while it waits for the workers, so the figure is the last count within it.
  local runs
  if [ "$jobs" -gt 1 ]; then
    runs=$(awk -v limit="$seconds" '/^#[0-9]+: cov:/ {
        for (i = 1; i < NF; i++) if ($i == "time:" && $(i + 1) + 0 <= limit) runs = substr($1, 2) + 0
      } END { print runs }' "$log")
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  fi
  if [ "$rc" = 0 ]; then
    echo "$target: ${runs:-?} executions, no crash"
  else
    echo "$target: ${runs:-?} executions, FAILED (exit $rc, see $log)"
    grep -m3 -E 'ERROR|SUMMARY|deadly' "$log" || true
  fi
  return "$rc"
}

main() {
  local mode=${1:-short} seconds jobs=1 status=0
  case "$mode" in
  short) seconds=${FUZZ_SHORT_SECONDS:-10} ;;
  long)
    seconds=${FUZZ_LONG_SECONDS:-600}
    jobs=${FUZZ_JOBS:-$(nproc)}
    ;;
  *)
    echo "usage: $0 short|long [TARGET...]" >&2
    exit 2
    ;;
  esac
  shift $(($# > 0 ? 1 : 0))
  local chosen=("$@")
  [ ${#chosen[@]} -gt 0 ] || chosen=("${TARGETS[@]}")
  for target in "${chosen[@]}"; do
    if [[ " ${TARGETS[*]} " != *" $target "* ]]; then
      echo "$0: no target $target (targets: ${TARGETS[*]})" >&2
      exit 2
    fi
  done
  build_targets
  for target in "${chosen[@]}"; do
    run_target "$target" "$seconds" "$jobs" || status=1
  done
  exit "$status"
}

main "$@"
