#!/usr/bin/env bash
# ./lv run as a user runs it: every process it starts ends with it on each
# way out (a signal to ./lv, lvadmin closed, a start that fails), a second
# run is refused while one runs, and ./lv alone lists every command.
# Each run has a network namespace of its own, so its emulated devices meet
# no other test's.
#
# usage: lv_run_test.sh <path of lv> <normal build folder> <case>
#   cases: usage, signal-TERM, signal-INT, signal-HUP, lvadmin-closed,
#          second-run, failed-start
set -u

LV="$1"
NORMAL="$2"
CASE="$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

if [ "$CASE" = usage ]; then
  out="$("$LV" 2>&1)" && fail "./lv without a command ended with 0"
  for command in run test build bench shot; do
    grep -q "^  ./lv $command " <<<"$out" || fail "the usage does not list '$command':"$'\n'"$out"
  done
  exit 0
fi

[ "$(id -u)" -eq 0 ] || skip "needs root for a network namespace of its own"
unshare --net true 2>/dev/null || skip "network namespaces cannot be made here"

TMP="$(mktemp -d)"
RUNS=()
# Whatever this test's runs left behind (when ./lv failed to end it) goes.
cleanup() {
  local pid
  for pid in "${RUNS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  pkill -KILL -f "^$TMP/build/normal/" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

# The run's build folder holds the real normal build, already built, so
# ./lv's build step has nothing to do; its store and run folder are new.
mkdir -p "$TMP/build"
ln -s "$NORMAL" "$TMP/build/normal"
export LV_BUILD_DIR="$TMP/build" QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$TMP/config"
unset LV_ROOT LV_RUNDIR
export LV_DEVSIM_COUNT=2

# start_run <output file> [switches of lvadmin]: ./lv run in the background;
# RUN_PID is ./lv itself (unshare and bash exec into it). A script's
# background command starts with SIGINT ignored; ./lv gets it as from a
# terminal, where Ctrl-C reaches it.
start_run() {
  local out="$1"; shift
  env --default-signal=INT,QUIT unshare --net -- bash -c 'ip link set lo up && exec "$@"' lv-run "$LV" run "$@" >"$out" 2>&1 &
  RUN_PID=$!
  RUNS+=("$RUN_PID")
}

# wait_for <seconds> <command...>: true once the command succeeds.
wait_for() {
  local limit=$(($1 * 10)) tries=0; shift
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -ge "$limit" ] && return 1
    sleep 0.1
  done
}

# The processes ./lv started, as "pid name" lines.
children() { ps -o pid=,comm= --ppid "$RUN_PID" 2>/dev/null; }
child_pid() { children | awk -v name="$1" '$2 == name { print $1 }'; }
window_shown() { grep -q "^Lorvane Administrator-Configuration$" "$TMP/run.out"; }

# Starts ./lv run and waits until lvadmin's main window is shown with
# devsim and lvdrvd running beside it; PIDS holds the three.
start_whole_run() {
  start_run "$TMP/run.out" --lv-print-title
  wait_for 120 window_shown || { cat "$TMP/run.out"; fail "lvadmin's main window was not shown"; }
  PIDS=()
  local name pid
  for name in devsim lvdrvd lvadmin; do
    pid="$(child_pid "$name")"
    [ -n "$pid" ] || { children; fail "$name is not running under ./lv"; }
    PIDS+=("$pid")
  done
}

# wait_run: waits for ./lv; CODE is its exit code.
wait_run() {
  CODE=0
  wait "$RUN_PID" || CODE=$?
}

gone() { ! kill -0 "$1" 2>/dev/null; }

# Every program ./lv starts runs from this run's build folder, so any process
# whose command line names it was started by this run.
started_here() { pgrep -f "^$TMP/build/normal/" >/dev/null; }

expect_all_gone() {
  local pid
  started_here && { pgrep -a -f "^$TMP/build/normal/"; fail "a process ./lv started outlived it"; }
  for pid in "${PIDS[@]}"; do
    gone "$pid" || { ps -o pid=,comm= -p "$pid"; fail "a process ./lv started outlived it"; }
  done
  [ ! -e "$TMP/build/run/lv-run.pid" ] || fail "the run's pid file stayed"
}

case "$CASE" in
  signal-TERM|signal-INT|signal-HUP)
    signal="${CASE#signal-}"
    declare -A expected=([TERM]=143 [INT]=130 [HUP]=129)
    start_whole_run
    kill "-$signal" "$RUN_PID"
    wait_run
    [ "$CODE" = "${expected[$signal]}" ] || { cat "$TMP/run.out"; fail "./lv ended with $CODE after SIG$signal"; }
    expect_all_gone
    ;;
  lvadmin-closed)
    # The user closes the program (a stop signal runs its normal close).
    start_whole_run
    kill -TERM "${PIDS[2]}"
    wait_run
    [ "$CODE" = 0 ] || { cat "$TMP/run.out"; fail "./lv ended with $CODE when lvadmin closed"; }
    expect_all_gone
    ;;
  second-run)
    start_whole_run
    code=0
    unshare --net -- bash -c 'ip link set lo up && exec "$@"' lv-run "$LV" run >"$TMP/second.out" 2>&1 || code=$?
    [ "$code" != 0 ] || fail "a second ./lv run ended with 0"
    grep -q "another ./lv run is running (pid $RUN_PID)" "$TMP/second.out" \
      || { cat "$TMP/second.out"; fail "the second run did not say why it stops"; }
    for pid in "${PIDS[@]}"; do
      gone "$pid" && fail "the first run lost a process to the second"
    done
    [ "$(children | wc -l)" = 3 ] || { children; fail "the second run started something"; }
    kill -TERM "$RUN_PID"
    wait_run
    expect_all_gone
    ;;
  failed-start)
    # lvdrvd refuses a run folder that is a link: ./lv says so and stops,
    # and the devsim it had started ends with it.
    mkdir -p "$TMP/build/run" "$TMP/elsewhere"
    ln -s "$TMP/elsewhere" "$TMP/build/run/rundir"
    start_run "$TMP/run.out"
    PIDS=()
    wait_run
    [ "$CODE" != 0 ] || { cat "$TMP/run.out"; fail "./lv ended with 0 after lvdrvd failed"; }
    grep -q "starting devsim" "$TMP/run.out" || { cat "$TMP/run.out"; fail "devsim was not started"; }
    grep -q "lvdrvd ended at once" "$TMP/run.out" || { cat "$TMP/run.out"; fail "./lv did not say which program failed"; }
    expect_all_gone
    ;;
  *) fail "unknown case $CASE" ;;
esac
echo "passed: $CASE"
