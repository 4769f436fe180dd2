#!/usr/bin/env bash
# no_client_windows.sh CARRELO-CLI.exe CARRELO-CREATEDB.exe
# Under Wine, with no Firebird client for Windows beside them nor on the
# search path, the runner and the creation tool must end with status 1 and an
# error that lists every client library name tried, in order; the runner's
# report says so too.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
expected="Could not load the Firebird client library; tried: fbclientd25.dll, fbclientd.dll, fbclient25.dll, fbclient.dll"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/TAROVE São.MDB"
failed=0
check() {
  local name=$1
  shift
  "$here/../../scripts/wine-run" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "$expected" "$work/err"; then
    echo "$name: status $status, standard error:"; cat "$work/err"
    failed=1
  fi
}
check carrelo-cli "$1" --report "$work/run.html" "$work/TAROVE São.MDB" 'C:\TAROVE\Dados\Banco São.fdb'
# The run still leaves its report, which says what ended it.
if ! grep -qF "Encerrada por um erro. Mensagem original: $expected" "$work/run.html" || [ ! -f "$work/run.csv" ]; then
  echo "carrelo-cli: no report of the run that the missing client ended"
  failed=1
fi
check carrelo-createdb "$2" 'C:\TAROVE\Dados\Banco São.fdb'
exit $failed
