#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (cmake -DTALY_FUZZ=ON, see
# cmake/sanitizers.cmake) for a bounded time, several at once, each from its seed
# corpus in fuzz/corpus with its dictionary from fuzz/dict.
#   scripts/run-fuzz.sh [build-dir] [seconds per target]   (build-sanitize, 30)
# A finding (a crash, a sanitizer report, a failed property, an input slower than
# 10 s, a leak) fails the run: the target's log is printed with the reproducer in
# base64, and the reproducer is kept under <build-dir>/fuzz-findings/. Replay it
# with <build-dir>/fuzz/<target>_fuzz <file>. The last line says whether the run
# passed.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-sanitize}
seconds=${2:-30}
jobs=$(nproc)  # each target is one process on one core

targets=()
for source in fuzz/*_fuzz.cc; do
  name=$(basename "$source" _fuzz.cc)
  [ -x "$build_dir/fuzz/${name}_fuzz" ] || { echo "run-fuzz: FAILED: $build_dir/fuzz/${name}_fuzz is not built"; exit 1; }
  targets+=("$name")
done

work=$(cd "$build_dir" && pwd)/fuzz-run
findings=$(cd "$build_dir" && pwd)/fuzz-findings
rm -rf "$work" "$findings"
mkdir -p "$work" "$findings"

# One target: new inputs go to a scratch corpus, the repository's seeds are only read.
run_target() {
  local name=$1 out=$work/$1
  mkdir -p "$out/corpus" "$out/artifacts" "$out/tmp"
  local dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=("-dict=fuzz/dict/$name.dict")
  set +e
  TMPDIR=$out/tmp "$build_dir/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/" "${dict[@]}" "$out/corpus" "fuzz/corpus/$name" \
    > "$out/log" 2>&1
  echo $? > "$out/rc"
  set -e
}

echo "=== run-fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${targets[@]}"; do
  out=$work/$name
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -n 1)
  if [ "$(cat "$out/rc")" = 0 ] && [ -z "$(ls -A "$out/artifacts")" ]; then
    echo "run-fuzz: $name: ${runs:-?} inputs, no finding"
    continue
  fi
  failed+=("$name")
  echo "run-fuzz: $name: FINDING (exit $(cat "$out/rc"))"
  tail -n 60 "$out/log"
  for artifact in "$out/artifacts"/*; do
    [ -e "$artifact" ] || continue
    cp "$artifact" "$findings/$name-$(basename "$artifact")"
    echo "--- reproducer $findings/$name-$(basename "$artifact") (base64):"
    base64 "$artifact"
    echo "--- replay: $build_dir/fuzz/${name}_fuzz $findings/$name-$(basename "$artifact")"
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzz: FAILED: findings in ${failed[*]}"
  exit 1
fi
echo "run-fuzz: OK: ${#targets[@]} targets fuzzed for ${seconds} s each, no finding"
