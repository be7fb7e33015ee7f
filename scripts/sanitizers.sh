# shellcheck shell=bash
# Sourced by scripts/test: the whole native suite again, built with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer into
# build/linux-asan. Any report fails the run: UBSan does not recover, and
# ASan and LSan end the process with an error. (No strict_string_checks:
# with it every strcspn over a large buffer measures the whole rest of it.)
sanitizers_all() {
  ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    build_and_test linux-asan -DSHELVER_SANITIZE=ON
}
