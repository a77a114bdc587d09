#!/usr/bin/env bash
# Checks the format, then builds and runs every test: the plain suite, each benchmark once for a
# moment (so that none rots), the suite again built with AddressSanitizer and UBSan, the tests
# that start threads built with ThreadSanitizer, and last the fuzz job (scripts/fuzz-ci.sh).
# KIV_BUILD_DIR names the plain build folder (default build/); the sanitizer trees are build-san/
# and build-tsan/ beside it, the fuzz tree build-fuzz/. KIV_JOBS bounds the parallel jobs
# (default: every processor).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${KIV_BUILD_DIR:-$top/build}"
jobs="${KIV_JOBS:-$(nproc)}"
ctest_args=(-j"$jobs" --output-on-failure --no-tests=error --timeout 600)

# Each phase is named as it starts; the last line says whether all passed or which phase failed.
phase=""
start_phase() {
  phase="$1"
  echo "== $phase"
}
summary() {
  local rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "== All phases passed"
  else
    echo "== FAILED (exit $rc) in phase: ${phase:-start}"
  fi
}
trap summary EXIT

start_phase "Packages"
"$top/scripts/install-deps.sh"
start_phase "Source format"
"$top/scripts/check_format.sh"

# The build type of scripts/build.sh, so that the plain suite reuses what it built and the
# programs in build/ stay the optimised ones the benchmark scripts measure.
start_phase "Plain suite: build in $build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
start_phase "Plain suite: tests"
(cd "$build" && ctest "${ctest_args[@]}")

start_phase "Sample job"
"$top/scripts/sample.sh" "$build"

start_phase "Benchmarks, one short run each"
benches=("$build"/bench/*_bench)
[ -x "${benches[0]}" ] || { echo "no benchmarks built in $build/bench" >&2; exit 1; }
for bench in "${benches[@]}"; do
  echo "$(basename "$bench")"
  "$bench" --benchmark_min_time=0.01 > "$build/bench/$(basename "$bench").log" 2>&1 ||
    { cat "$build/bench/$(basename "$bench").log"; exit 1; }
done
# The shell benchmarks too, each once at a small size (a minute or two in all), failing on a bound
# that its report claims; the folder of a good run is removed again.
shell_bench() {  # <script name> <VARIABLE=value>...
  local name="$1" log="$build/bench/$1.log"
  shift
  echo "$name.sh"
  rm -rf "$build/bench/quick/$name"
  env "$@" KIV_BENCH_DIR="$build/bench/quick/$name" "$top/bench/$name.sh" "$build" > "$log" 2>&1 ||
    { cat "$log"; exit 1; }
  rm -rf "$build/bench/quick/$name"
}
shell_bench kivdump_extract KIV_BENCH_SIZE_MB=64 KIV_BENCH_RUNS=1
shell_bench kivwrap_wrap KIV_BENCH_SIZE_MB=64 KIV_BENCH_RUNS=1
shell_bench kivwrap_long_clip KIV_BENCH_SECONDS=20 KIV_BENCH_RUNS=5
shell_bench kivwrap_sound KIV_BENCH_AUDIO_SECONDS=10 KIV_BENCH_SECONDS=4 KIV_BENCH_DNXHD_SECONDS=4 KIV_BENCH_RUNS=1
shell_bench kivwrap_clip_types KIV_BENCH_SECONDS=2
shell_bench kivwrap_avid_tracks "KIV_BENCH_TRACKS=8 32" KIV_BENCH_RUNS=1

# Prints every sanitizer report in the folder; fails when there is one, or with the tests' exit code.
check_reports() {  # <report folder> <exit code of the tests>
  local rc="$2"
  if [ -n "$(ls -A "$1")" ]; then
    for report in "$1"/*; do
      echo "Sanitizer report $report:"
      cat "$report"
    done
    rc=1
  fi
  [ "$rc" -eq 0 ] || exit "$rc"
}

san="${KIV_SAN_BUILD_DIR:-$(dirname "$build")/build-san}"
start_phase "Sanitizer suite (ASan, UBSan): build in $san"
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
# clang: its UBSan also checks loads of enumerations and writes its reports to the log files
# below (g++ prints UBSan reports on stderr whatever the options say). A build type of its own,
# so that no optimisation flags of another type are added to these.
cmake -S "$top" -B "$san" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
  -DKIV_BUILD_BENCHMARKS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$san" -j"$jobs"
start_phase "Sanitizer suite (ASan, UBSan): tests"
# Reports go to files, so that a test that captures stderr cannot hide one.
reports="$san/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
rc=0
(cd "$san" &&
  ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1" \
  UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1" \
  ctest "${ctest_args[@]}") || rc=$?
check_reports "$reports" "$rc"

tsan="${KIV_TSAN_BUILD_DIR:-$(dirname "$build")/build-tsan}"
start_phase "Thread sanitizer (TSan), the tests that start threads: build in $tsan"
# The tests whose source starts a thread, feeds a FIFO through the support's PipeWriter, which
# writes from a thread of its own, or drives the pipe's ClipSpool, whose writes run in one; only
# their executables (and the library) are built.
mapfile -t threaded < <(cd "$top/test" && grep -rlE 'std::thread|PipeWriter|ClipSpool' --include='*_test.cpp' . |
  sed -e 's|^\./||' -e 's|\.cpp$||' -e 's|/|_|g' | sort)
[ "${#threaded[@]}" -gt 0 ] || { echo "no test that starts threads found under $top/test" >&2; exit 1; }
echo "${threaded[*]}"
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=thread"
cmake -S "$top" -B "$tsan" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
  -DKIV_BUILD_BENCHMARKS=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$tsan" -j"$jobs" --target "${threaded[@]}"
start_phase "Thread sanitizer (TSan): tests"
reports="$tsan/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
rc=0
(cd "$tsan" &&
  TSAN_OPTIONS="log_path=$reports/tsan:halt_on_error=1:second_deadlock_stack=1" \
  ctest "${ctest_args[@]}" -R "^($(IFS='|'; echo "${threaded[*]}"))\$") || rc=$?
check_reports "$reports" "$rc"

start_phase "Fuzz job"
KIV_FUZZ_BUILD_DIR="${KIV_FUZZ_BUILD_DIR:-$(dirname "$build")/build-fuzz}" "$top/scripts/fuzz-ci.sh"
