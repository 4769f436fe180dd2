#!/usr/bin/env bash
# client_search_windows.sh LINUX_BUILD CARRELO-CLI.exe FBCLIENT.dll WORK
# Where the Windows runner finds the Firebird client, as on a user's machine
# with Firebird installed in its own folder: no client beside the program,
# the client in C:\Program Files\Firebird\Firebird_2_5\bin, which the
# registry names as the default instance, and a client planted in the folder
# the runner is started from. The runner must go through the installed one,
# never the planted one; without the registry's entry it must find none.
# Runs against the Firebird 2.5 server that CARRELO_FB25_PORT and
# CARRELO_FB25_DIR name; skips (status 77) with one line without it or the
# client.
set -euo pipefail
linux=$1 windows_cli=$2 client=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
wine_side_scripts="$here/../../scripts"
# shellcheck source=../support/wine_side.sh
. "$here/../support/wine_side.sh"
skip() { echo "skipped: $*"; exit 77; }
[ -f "$client" ] || skip "no Windows Firebird client $client (../shared is not beside the clone)"
[ -n "${CARRELO_FB25_PORT:-}" ] && [ -n "${CARRELO_FB25_DIR:-}" ] ||
  skip "no Firebird 2.5 server: CARRELO_FB25_PORT and CARRELO_FB25_DIR are unset"
[ -n "$wine_side_prefix" ] || skip "no Wine prefix: WINEPREFIX is unset"

rm -rf "$work"
work=$(wine_side_folder "$work")
rm -rf "$work" && mkdir -p "$work/Carrelo" "$work/started here"
export LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8 CARRELO_SETTINGS="$work/carrelo.ini"
host="localhost/$CARRELO_FB25_PORT"
target="$CARRELO_FB25_DIR/carrelo-client-search-$$.fdb"
installation="$wine_side_prefix/drive_c/Program Files/Firebird/Firebird_2_5"
reg="$wine_side_prefix/drive_c/windows/system32/reg.exe"
key='HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances'
cleanup() {
  rm -f "$target"
  rm -rf "$installation"
  wine_side_run "$reg" delete "$key" /v DefaultInstance /f >/dev/null 2>&1 || true
}
trap cleanup EXIT

cp "$windows_cli" "$work/Carrelo/"
mkdir -p "$installation/bin"
cp "$client" "$installation/bin/"
# The planted one is a real client too: loaded, it would work, and the
# Target line would name it.
cp "$client" "$work/started here/fbclient.dll"
"$linux/testkit/carrelo-workshop" --size tiny --seed 5 "$work/TAROVE.MDB" >/dev/null
"$linux/tools/carrelo-createdb" --host "$host" "$target" >/dev/null

run() {
  CARRELO_SETTINGS=$(wine_side_windows_path "$CARRELO_SETTINGS") LC_ALL=pt_BR LANG=pt_BR \
    wine_side_run_in "$work/started here" "$work/Carrelo/carrelo-cli.exe" --host "$host" --append \
    --report "$(wine_side_windows_path "$work/$1.html")" "$(wine_side_unix_path "$work/TAROVE.MDB")" "$target" \
    >"$work/$1.out" 2>"$work/$1.err"
}

failed=0
wine_side_run "$reg" add "$key" /v DefaultInstance /t REG_SZ /d 'C:\Program Files\Firebird\Firebird_2_5\' /f >/dev/null
status=0
run registered || status=$?
target_line=$(sed -n 's/\r$//; s/^Target: //p' "$work/registered.out")
case "$target_line" in
  *", client "[Cc]":\Program Files\Firebird\Firebird_2_5\bin\fbclient.dll")
    echo "with the registry's installation: $target_line (exit status $status)" ;;
  *)
    echo "the runner did not go through the registered installation's client (exit status $status):"
    echo "Target: $target_line"
    head -5 "$work/registered.err"
    failed=1 ;;
esac

wine_side_run "$reg" delete "$key" /v DefaultInstance /f >/dev/null
status=0
run unregistered || status=$?
expected="Could not load the Firebird client library; tried: fbclientd25.dll, fbclientd.dll, fbclient25.dll, fbclient.dll"
if [ "$status" -ne 1 ] || ! grep -qF "$expected" "$work/unregistered.err"; then
  echo "without the registry's entry the runner must find no client, even with one in its current folder;" \
       "it ended with $status:"
  head -5 "$work/unregistered.out" "$work/unregistered.err"
  failed=1
else
  echo "without it: $(head -1 "$work/unregistered.err" | sed 's/\r$//')"
fi
exit $failed
