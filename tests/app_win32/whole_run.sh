#!/usr/bin/env bash
# whole_run.sh LINUX_BUILD CARRELO.EXE DRIVER.EXE FBCLIENT_ARCH WORK_FOLDER
# A whole run of carrelo.exe under Wine, driven as an operator drives it, and
# the same file migrated by the Linux runner: both into fresh databases of
# the Firebird 2.5 server that the Firebird 2.5 stage of scripts/test starts
# (CARRELO_FB25_PORT, CARRELO_FB25_DIR). The seven tables must hold the same
# counts. carrelo.exe reads the generated `small` workshop through Wine's
# odbc32.dll, the machine's unixODBC and the Linux build's Access driver, and
# writes through the Firebird 2.5 client for Windows of ../shared beside it,
# which its firebird.conf points at the server's port. Skips (status 77) with
# one line when the server, the client or the display is missing.
set -uo pipefail
linux=$1 carrelo=$2 driver=$3 arch=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
wine_side_scripts="$source_dir/scripts"
# shellcheck source=../support/wine_side.sh
. "$here/../support/wine_side.sh"
client="$source_dir/../shared/firebird25/windows/$arch/fbclient.dll"
source "$here/../support/environment_skip.sh"
if [ -z "${CARRELO_FB25_PORT:-}" ] || [ -z "${CARRELO_FB25_DIR:-}" ]; then
  environment_skip shared "CARRELO_FB25_PORT and CARRELO_FB25_DIR are not set: no Firebird 2.5 server runs (the Firebird 2.5 stage of scripts/test starts one)"
fi
if [ ! -f "$client" ]; then
  environment_skip shared "no Firebird 2.5 client for Windows at ../shared/firebird25/windows/$arch (../shared is not beside the repository)"
fi
if [ -z "${CARRELO_WINE_DISPLAY:-}" ]; then
  environment_skip machine "no X display for Wine; CARRELO_WINE_DISPLAY is not set (scripts/test starts Xvfb for the Windows stage)"
fi

# Under the 32-bit Wine the work folder is inside its root (wine_side.sh).
rm -rf "$work"
work=$(wine_side_folder "$work")
rm -rf "$work" && mkdir -p "$work/programa"
export ODBCSYSINI="$linux/odbc" ODBCINSTINI=odbcinst.ini LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8
# The server's SYSDBA password: what the test settings hold, and the Linux tools read.
export CARRELO_TARGET_PASSWORD=plumtrees
source="$work/TAROVE.MDB"
"$linux/testkit/carrelo-workshop" --size small --seed 7 "$source" >/dev/null || exit 1

counts() {
  isql-fb -user SYSDBA -password "$CARRELO_TARGET_PASSWORD" -q "localhost/$CARRELO_FB25_PORT:$1" 2>/dev/null <<'SQL' |
set heading off;
select (select count(*) from CLIENTES) || ' ' || (select count(*) from PRODUTOS) || ' ' ||
       (select count(*) from TIPOPRODUTO) || ' ' || (select count(*) from MARCAS) || ' ' ||
       (select count(*) from ORDEMSERVICO) || ' ' || (select count(*) from PECASMANUAL) || ' ' ||
       (select count(*) from PECASESTOQUE) from RDB$DATABASE;
SQL
    awk 'NF == 7 { $1 = $1; print; exit }'
}

# Every row of the seven tables, in the order of the keys the database gave.
rows() {
  { echo "set heading off;"
    for table in CLIENTES PRODUTOS TIPOPRODUTO MARCAS ORDEMSERVICO PECASMANUAL PECASESTOQUE; do
      echo "select * from $table order by 1;"
    done
  } | isql-fb -user SYSDBA -password "$CARRELO_TARGET_PASSWORD" -q "localhost/$CARRELO_FB25_PORT:$1" 2>/dev/null
}

for target in linux windows; do
  "$linux/tools/carrelo-createdb" --host "localhost/$CARRELO_FB25_PORT" "$work/$target.fdb" >/dev/null || exit 1
done

# The Linux runner, for the counts to match.
start=$(date +%s)
"$linux/cli/carrelo-cli" --host "localhost/$CARRELO_FB25_PORT" --report "$work/linux.html" "$source" "$work/linux.fdb" \
  >"$work/linux.out" 2>"$work/linux.err"
echo "Linux runner: exit status $?, $(( $(date +%s) - start )) s"

# carrelo.exe as a workshop has it: the client library beside the program,
# and the client's own configuration naming the server's port (the window
# always attaches through localhost).
cp "$carrelo" "$client" "$work/programa/"
printf 'RemoteServicePort = %s\n' "$CARRELO_FB25_PORT" >"$work/programa/firebird.conf"
export FIREBIRD=$(wine_side_windows_path "$work/programa")
start=$(date +%s)
# As on the users' Windows, the driver hands the texts over in the ANSI code
# page: under Latin-1 the Linux driver gives Latin-1, which the Windows build
# reads as Windows-1252 (see tests/db_source/compare_source_read.sh).
# Into a file, not a pipe: a Wine process the session starts (the desktop
# process, with the first window of a Wine server) inherits the output and
# keeps a pipe open long after the driver has ended.
LC_ALL=pt_BR LANG=pt_BR wine_side_run "$driver" "$(wine_side_windows_path "$work/programa/carrelo.exe")" \
  --access "$(wine_side_unix_path "$source")" --firebird "$work/windows.fdb" >"$work/windows.crlf" </dev/null
driven=$?
sed 's/\r$//' "$work/windows.crlf" >"$work/windows.out"
echo "carrelo.exe under Wine: driver status $driven, $(( $(date +%s) - start )) s"
cat "$work/windows.out"

# The run's report went to the documents folder of Wine's user: it is removed.
page=$(sed -n 's/^| Relatório da transferência: //p' "$work/windows.out")
if [ -n "$page" ] && [ -z "$wine_side_root" ]; then
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
  unix_page=$(WINEDEBUG=-all "$wine" winepath -u "$page" 2>/dev/null)
  [ -n "$unix_page" ] && rm -f "$unix_page" "${unix_page%.html}.csv"
fi

linux_counts=$(counts "$work/linux.fdb")
windows_counts=$(counts "$work/windows.fdb")
echo "CLIENTES PRODUTOS TIPOPRODUTO MARCAS ORDEMSERVICO PECASMANUAL PECASESTOQUE"
echo "Linux runner:  $linux_counts"
echo "carrelo.exe:   $windows_counts"
failed=0
if [ "$driven" -ne 0 ]; then
  echo "the run of carrelo.exe did not end as it should"; failed=1
fi
if ! grep -qx "Ed_Access: $(wine_side_unix_path "$source")" "$work/windows.out" || ! grep -qx "Ed_Firebird: $work/windows.fdb" "$work/windows.out"; then
  echo "the window did not show the paths of its command line"; failed=1
fi
if [ -z "$windows_counts" ] || [ "$linux_counts" != "$windows_counts" ]; then
  echo "the seven tables differ"; failed=1
elif ! cmp -s <(rows "$work/linux.fdb") <(rows "$work/windows.fdb"); then
  echo "the seven tables hold different rows (Linux <, carrelo.exe >):"
  diff <(rows "$work/linux.fdb") <(rows "$work/windows.fdb") | cut -c1-200 | head -20
  failed=1
fi
exit $failed
