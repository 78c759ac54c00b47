# Sourced by the window test scripts. A script that cannot run (no X server, a tool missing)
# skips (exit 77, CTest's SKIP_RETURN_CODE), except where window tests must run
# (QUAVORINE_WINDOW_TESTS=required, as the test command's window pass sets it): there it fails.
#   cannot NAME REASON
cannot() {
  echo "$1: $2"
  [ "${QUAVORINE_WINDOW_TESTS:-}" = required ] && exit 1
  exit 77
}
