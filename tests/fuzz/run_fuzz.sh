#!/usr/bin/env bash
# Builds the fuzz targets with clang 16 and runs each on its seed corpus.
# Usage: tests/fuzz/run_fuzz.sh BUILD_DIR SECONDS_PER_TARGET
# With 5 seconds a target this is the test suite's short run; give more
# seconds (and keep the corpus folder it prints) to fuzz for longer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1"
seconds="${2:-5}"

# Line tables and -O1, as the sanitizer build: all a crash report needs, and
# a good deal quicker to compile.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j"${ORLUNE_JOBS:-2}"

status=0
for target in cmd_reader zstd_batch markup process_text ws_frames panels; do
  # New inputs go to a corpus of the build's own; the seeds in the tree stay as they are.
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$build/crash-$target-" -print_final_stats=1 \
        "$corpus" "$here/corpus/$target" >"$build/$target.log" 2>&1; then
    echo "fuzz_$target failed:"
    tail -n 40 "$build/$target.log"
    status=1
  else
    echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$') runs"
  fi
done
exit $status
