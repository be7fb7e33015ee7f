# shellcheck shell=bash
# Sourced by scripts/test: the eight-thread test of the reliability suite
# built with ThreadSanitizer into build/linux-tsan (that test alone, not the
# whole suite). Any report fails it.
threads_tsan() {
  log "build linux-tsan (the reliability suite)"
  cmake -S "$ROOT" -B "$ROOT/build/linux-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSHELVER_TSAN=ON >/dev/null
  cmake --build "$ROOT/build/linux-tsan" -j "$JOBS" --target test_reliability
  log "test the eight threads under ThreadSanitizer"
  TSAN_OPTIONS="halt_on_error=1:exitcode=66" \
    "$ROOT/build/linux-tsan/tests/reliability/test_reliability" --gtest_filter='Threads.*'
}
