#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
# Ends with the time the build and the tests took.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup
./scripts/check-layers
BUILD_DIR=${TOLV_BUILD_DIR:-build/test}
# Jobs for the build and the tests (all cores by default; less when several checkouts build at once).
JOBS=${TOLV_JOBS:-$(nproc)}
duracao() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
inicio=$SECONDS
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${TOLV_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS"
construido=$SECONDS
export QT_QPA_PLATFORM=offscreen
# A private Firebird server on 127.0.0.1 for the tests of the several-terminals path; it is
# stopped when this script ends, whatever the outcome.
servidor=$(mktemp -d)
trap './scripts/firebird-server stop "$servidor"; rm -rf "$servidor"' EXIT
if ./scripts/firebird-server start "$servidor" >"$servidor/ambiente"; then
  # shellcheck disable=SC1091
  source "$servidor/ambiente"
else
  echo "test.sh: the Firebird server could not be started; the server tests are skipped"
fi
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" --timeout 300 "$@" || status=$?
echo "build time: $(duracao $((construido - inicio))) ($JOBS jobs on $(nproc) cores)"
echo "test time: $(duracao $((SECONDS - construido)))"
exit $status
