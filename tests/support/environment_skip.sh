# Sourced by the tests that are scripts: environment_skip KIND REASON ends
# the test as skipped (status 77, which their registration takes for a skip)
# with one line. In CI (CI=true) it fails instead, as environment_skip.h does:
# a skip there would be green without having tested anything. KIND is
# "machine" for what the machine lacks, "shared" for what ../shared holds,
# which may be missing in CI too when ../shared is not beside the clone.
environment_skip() {
  local kind=$1
  shift
  local shared
  shared="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/../shared"
  if [ "${CI:-}" = true ] && { [ "$kind" = machine ] || [ -d "$shared" ]; }; then
    echo "CI=true: this test needs what is missing here: $*"
    exit 1
  fi
  echo "skipped: $*"
  exit 77
}
