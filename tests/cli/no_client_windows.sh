#!/usr/bin/env bash
# no_client_windows.sh CARRELO-CLI.exe CARRELO-CREATEDB.exe
# Under Wine, with no Firebird client for Windows beside them nor on the
# search path, the runner and the creation tool must end with status 1 and an
# error that lists every client library name tried, in order; the runner's
# report says so too.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_side_scripts="$here/../../scripts"
# shellcheck source=../support/wine_side.sh
. "$here/../support/wine_side.sh"
expected="Could not load the Firebird client library; tried: fbclientd25.dll, fbclientd.dll, fbclient25.dll, fbclient.dll"
# The Windows side names the folder by the same path, which under the 32-bit
# Wine is inside its root (wine_side.sh).
folder=$(mktemp -d)
work=$(wine_side_folder "$folder")
mkdir -p "$work"
trap 'rm -rf "$folder" "$work"' EXIT
touch "$work/TAROVE São.MDB"
failed=0
check() {
  local name=$1
  shift
  wine_side_run "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "$expected" "$work/err"; then
    echo "$name: status $status, standard error:"; cat "$work/err"
    failed=1
  fi
}
check carrelo-cli "$1" --report "$folder/run.html" "$folder/TAROVE São.MDB" 'C:\TAROVE\Dados\Banco São.fdb'
# The run still leaves its report, which says what ended it.
if ! grep -qF "Encerrada por um erro. Mensagem original: $expected" "$work/run.html" || [ ! -f "$work/run.csv" ]; then
  echo "carrelo-cli: no report of the run that the missing client ended"
  failed=1
fi
check carrelo-createdb "$2" 'C:\TAROVE\Dados\Banco São.fdb'
exit $failed
