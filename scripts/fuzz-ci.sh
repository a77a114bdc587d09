#!/usr/bin/env bash
# The fuzz job of the test command: replays every seed and every fuzz/regressions/ input through
# each target, then fuzzes every target for a bounded time (KIV_FUZZ_SECONDS, default 60; the
# frame reading and report targets, which cover the most code, KIV_FUZZ_LONG_SECONDS, default 120)
# and fails on any crash, leak, timeout, out-of-memory or sanitizer report. The figures of each
# target (executions per second, coverage) are printed at the end. Beside them, kivwrap's command
# line is fuzzed over small valid inputs for KIV_FUZZ_SECONDS (fuzz/kivwrap_cmdline.py, after
# replaying fuzz/regressions/kivwrap_cmdline/). KIV_JOBS bounds the processes that replay or fuzz
# at once (default: every processor); with fewer than the targets the fuzzing takes longer, since
# every target still gets its whole time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$("$top/scripts/fuzz-build.sh")
seconds="${KIV_FUZZ_SECONDS:-60}"
long_seconds="${KIV_FUZZ_LONG_SECONDS:-120}"
long_targets=" read_frames_fuzz kivdump_report_fuzz "
# A fixed seed by default, so that a run explores the same inputs wherever it runs and a finding
# can be replayed; scripts/fuzz.sh explores with fresh seeds.
seed="${KIV_FUZZ_SEED:-1}"
jobs="${KIV_JOBS:-$(nproc)}"
[ "$jobs" -ge 1 ] 2> /dev/null || { echo "KIV_JOBS must be a whole number from 1: '$jobs'" >&2; exit 1; }
# Regression inputs to leave out, as <target>/<file> (only while a known fault is being mended).
exclude=" ${KIV_FUZZ_EXCLUDE:-} "
limits=(-timeout=10 -rss_limit_mb=2048)
work="$build/ci"
rm -rf "$work"
mkdir -p "$work"

targets=()
for exe in "$build"/*_fuzz; do targets+=("$(basename "$exe")"); done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }

# Options that the seeds give a target (the dictionary of the MXF targets).
options_of() {  # options_of <target>
  [ ! -f "$build/seeds/$1.options" ] || cat "$build/seeds/$1.options"
}

# Starts a command in the background once fewer than $jobs of those started here run. Each
# command records its own exit code in a file. Polled: wait -n misses a job that ended before it.
start_bounded() {  # start_bounded <command>...
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do sleep 1; done
  "$@" &
}

fail=0
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$work/artifacts/$t"
  cp "$build/seeds/$t"/* "$work/corpus/$t/"
  for input in "$top/fuzz/regressions/$t"/*; do
    [ -f "$input" ] || continue
    case "$exclude" in *" $t/$(basename "$input") "*) echo "left out: $t/$(basename "$input")"; continue ;; esac
    cp "$input" "$work/corpus/$t/regression-$(basename "$input")"
  done
done
replay() {  # replay <target>
  local rc=0
  "$build/$1" "${limits[@]}" -artifact_prefix="$work/artifacts/$1/" "$work/corpus/$1"/* \
    > "$work/$1.replay.log" 2>&1 || rc=$?
  echo "$rc" > "$work/$1.replay.rc"
}
# Every seed and regression input whole (beyond the fuzzing size too), the targets side by side.
echo "== Replaying $(find "$work/corpus" -type f | wc -l) seed and regression inputs through ${#targets[@]} targets," \
  "at most $jobs at once"
for t in "${targets[@]}"; do start_bounded replay "$t"; done
wait
for t in "${targets[@]}"; do
  if [ "$(cat "$work/$t.replay.rc")" -ne 0 ]; then
    echo "FAILED: $t on a seed or regression input:"
    tail -n 40 "$work/$t.replay.log"
    fail=1
  fi
done
[ "$fail" -eq 0 ] || exit 1

time_of() {  # time_of <target>
  case "$long_targets" in *" $1 "*) echo "$long_seconds" ;; *) echo "$seconds" ;; esac
}
short=() long=()
for t in "${targets[@]}"; do
  if [ "$(time_of "$t")" = "$seconds" ]; then short+=("$t"); else long+=("$t"); fi
done
fuzz() {  # fuzz <target>
  local rc=0
  # shellcheck disable=SC2046
  "$build/$1" "${limits[@]}" $(options_of "$1") -seed="$seed" -max_len=65536 -max_total_time="$(time_of "$1")" \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$1/" "$work/corpus/$1" > "$work/$1.fuzz.log" 2>&1 || rc=$?
  echo "$rc" > "$work/$1.rc"
}
fuzz_cmdline() {
  local rc=0
  python3 "$top/fuzz/kivwrap_cmdline.py" --kivwrap "$build/kivwrap" --kivdump "$build/kivdump" \
    --work "$work/kivwrap_cmdline" --seconds "$seconds" --seed "$seed" > "$work/kivwrap_cmdline.log" 2>&1 || rc=$?
  echo "$rc" > "$work/kivwrap_cmdline.rc"
}
echo "== Fuzzing ${#targets[@]} targets and kivwrap's command line, at most $jobs at once:" \
  "${short[*]:-none} and the command line for ${seconds}s each; ${long[*]:-none} for ${long_seconds}s each"
# The longer runs first, so that the shorter ones fill the slots around them: with every run at
# once the phase takes as long as the longest, with fewer slots about the sum of the times over
# the slots.
if [ "$long_seconds" -ge "$seconds" ]; then ordered=("${long[@]}" "${short[@]}"); else ordered=("${short[@]}" "${long[@]}"); fi
for t in "${ordered[@]}"; do start_bounded fuzz "$t"; done
start_bounded fuzz_cmdline
wait

tail -n 1 "$work/kivwrap_cmdline.log"
if [ "$(cat "$work/kivwrap_cmdline.rc")" -ne 0 ]; then
  echo "FAILED: fuzzing kivwrap's command line; command lines kept under $work/kivwrap_cmdline/:"
  grep -A 6 '^FINDING' "$work/kivwrap_cmdline.log" | head -n 60
  fail=1
fi
for t in "${targets[@]}"; do
  rc=$(cat "$work/$t.rc")
  figures=$(grep -E '(DONE|pulse|NEW|REDUCE|INITED) +cov:' "$work/$t.fuzz.log" | tail -n 1 |
            sed -E 's/.*(cov: [0-9]+ ft: [0-9]+).*exec\/s: ([0-9]+).*/\1, \2 exec\/s/' || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.fuzz.log")
  echo "$t: ${runs:-?} runs in $(time_of "$t")s, ${figures:-no figures}"
  if [ "$rc" -ne 0 ]; then
    echo "FAILED: fuzzing $t (exit $rc); input kept under $work/artifacts/$t/:"
    grep -E 'ERROR|SUMMARY|==[0-9]+==|runtime error|Test unit written' "$work/$t.fuzz.log" | head -n 20
    fail=1
  fi
done
if [ "$fail" -ne 0 ]; then
  echo "Keep each input that found a fault (small) under fuzz/regressions/<target>/ (a command line under"
  echo "fuzz/regressions/kivwrap_cmdline/)."
  exit 1
fi
