#!/usr/bin/env bash
# ./lv bench as a user runs it, over a build folder of stand-in benchmarks:
# every benchmark runs, also after one that fell short; the end of the run
# names those that fell short and the exit code says so; each runs in a
# network namespace of its own (as root).
#
# usage: lv_bench_test.sh <path of lv>
set -u

LV="$1"

fail() { echo "FAIL: $*" >&2; exit 1; }

command -v cmake >/dev/null && command -v ninja >/dev/null || { echo "skipped: no cmake or ninja"; exit 77; }

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

# A configured build folder with nothing to build: ./lv's build step ends
# at once; the benchmarks are scripts put where the real ones go.
mkdir -p "$TMP/project" "$TMP/build"
echo 'cmake_minimum_required(VERSION 3.16)
project(stand_in NONE)' >"$TMP/project/CMakeLists.txt"
cmake -S "$TMP/project" -B "$TMP/build/normal" -G Ninja >/dev/null || fail "the stand-in build folder was not made"
mkdir -p "$TMP/build/normal/bench/a" "$TMP/build/normal/bench/b"

# bench <path> <exit code> <line>: a stand-in benchmark that says its line
# and its network namespace, then ends with the code.
bench() {
  printf '#!/usr/bin/env bash\necho "%s"\necho "net $(readlink /proc/self/ns/net)"\nexit %s\n' "$3" "$2" >"$1"
  chmod +x "$1"
}
bench "$TMP/build/normal/bench/a/bench_1_fails" 1 "first ran"
bench "$TMP/build/normal/bench/a/bench_2_runs" 0 "second ran"
bench "$TMP/build/normal/bench/b/bench_3_cannot_run" 2 "third: cannot run: no inotify instance"

out="$(LV_BUILD_DIR="$TMP/build" "$LV" bench 2>&1)"
status=$?
[ "$status" -ne 0 ] || fail "./lv bench ended with 0 though two benchmarks fell short:"$'\n'"$out"
for line in "first ran" "second ran" "third: cannot run: no inotify instance"; do
  grep -qF "$line" <<<"$out" || fail "a benchmark did not run ('$line' is missing):"$'\n'"$out"
done
summary="$(sed -n '/benchmarks that fell short:/,$p' <<<"$out")"
grep -qF "bench_1_fails (exit code 1)" <<<"$summary" || fail "the end does not name bench_1_fails:"$'\n'"$out"
grep -qF "bench_3_cannot_run (exit code 2)" <<<"$summary" || fail "the end does not name bench_3_cannot_run:"$'\n'"$out"
grep -qF "bench_2_runs" <<<"$summary" && fail "the end names a benchmark that ran to its end:"$'\n'"$out"

if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  own="net $(readlink /proc/self/ns/net)"
  grep -qxF "$own" <<<"$out" && fail "a benchmark ran in this test's network namespace:"$'\n'"$out"
fi

# All of them ending well: exit code 0 and no list.
rm "$TMP/build/normal/bench/a/bench_1_fails" "$TMP/build/normal/bench/b/bench_3_cannot_run"
out="$(LV_BUILD_DIR="$TMP/build" "$LV" bench 2>&1)" || fail "./lv bench failed though every benchmark ended well:"$'\n'"$out"
grep -qF "fell short" <<<"$out" && fail "a list of benchmarks that fell short where none did:"$'\n'"$out"
exit 0
