#!/usr/bin/env bash
# windows_run_fb25.sh LINUX_BUILD CARRELO-CLI.exe CARRELO-CREATEDB.exe FBCLIENT.dll WORK
# A whole run of the Windows runner under Wine against the Firebird 2.5 server
# that CARRELO_FB25_PORT and CARRELO_FB25_DIR name (scripts/test starts one):
# the Windows programs sit in a folder of their own with the Windows Firebird
# client beside them, as on a user's machine; the source is read through
# Wine's odbc32.dll (the machine's unixODBC and the Linux build's Access
# driver). The Linux runner migrates the same generated file into a second
# database; both runners must print the same lines and errors, and both
# databases hold the same rows in the seven tables. Then the Windows runner
# migrates a source whose texts go beyond Windows-1252 (the Euro sign, an en
# dash, curly quotes, Chinese and a character beyond U+FFFF): a UTF8 database
# gets every character; a NONE one gets Windows-1252's bytes, and the report
# lists the row whose text lost characters, written with a warning.
set -euo pipefail
linux=$1 windows_cli=$2 windows_createdb=$3 client=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
wine_side_scripts="$here/../../scripts"
# shellcheck source=../support/wine_side.sh
. "$here/../support/wine_side.sh"
source "$here/../support/environment_skip.sh"
[ -f "$client" ] || environment_skip shared "no Windows Firebird client $client (../shared is not beside the clone)"
[ -n "${CARRELO_FB25_PORT:-}" ] && [ -n "${CARRELO_FB25_DIR:-}" ] ||
  environment_skip shared "no Firebird 2.5 server: CARRELO_FB25_PORT and CARRELO_FB25_DIR are unset"

# Under the 32-bit Wine the work folder is inside its root (wine_side.sh).
rm -rf "$work"
work=$(wine_side_folder "$work")
rm -rf "$work" && mkdir -p "$work"
export ODBCSYSINI="$linux/odbc" ODBCINSTINI=odbcinst.ini LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8
export CARRELO_SETTINGS="$work/carrelo.ini"
host="localhost/$CARRELO_FB25_PORT"
linux_target="$CARRELO_FB25_DIR/carrelo-run-linux-$$.fdb"
windows_target="$CARRELO_FB25_DIR/carrelo-run-windows-$$.fdb"
utf8_target="$CARRELO_FB25_DIR/carrelo-run-unicode-utf8-$$.fdb"
none_target="$CARRELO_FB25_DIR/carrelo-run-unicode-none-$$.fdb"
trap 'rm -f "$linux_target" "$windows_target" "$utf8_target" "$none_target"' EXIT

# The users' layout: the programs and fbclient.dll in one folder.
programs="$work/Carrelo"
mkdir -p "$programs"
cp "$windows_cli" "$windows_createdb" "$client" "$programs/"

# Not with accents in the path: see compare_source_read.sh.
source="$work/Oficina Sao Joao/TAROVE.MDB"
mkdir -p "$(dirname "$source")"
"$linux/testkit/carrelo-workshop" --size small --seed 11 "$source" >/dev/null

"$linux/tools/carrelo-createdb" --host "$host" "$linux_target" >/dev/null
wine_side_run "$programs/carrelo-createdb.exe" --host "$host" "$windows_target" >/dev/null

set +e
"$linux/cli/carrelo-cli" --host "$host" --report "$work/linux.html" "$source" "$linux_target" \
  >"$work/linux.out" 2>"$work/linux.err"
linux_status=$?
# As on the users' Windows, the driver hands the texts over in the ANSI code
# page: under Latin-1 the Linux driver gives Latin-1, which the Windows build
# reads as Windows-1252 (see compare_source_read.sh).
CARRELO_SETTINGS=$(wine_side_windows_path "$CARRELO_SETTINGS") LC_ALL=pt_BR LANG=pt_BR \
  wine_side_run "$programs/carrelo-cli.exe" --host "$host" --report "$(wine_side_windows_path "$work/windows.html")" \
  "$(wine_side_unix_path "$source")" "$windows_target" >"$work/windows.out" 2>"$work/windows.err"
windows_status=$?
set -e

failed=0
if [ "$windows_status" != "$linux_status" ]; then
  echo "the Windows runner ended with $windows_status, the Linux one with $linux_status; Windows standard error:"
  head -20 "$work/windows.err"
  failed=1
fi
[ -f "$work/windows.html" ] && [ -f "$work/windows.csv" ] || { echo "the Windows runner wrote no report"; failed=1; }

# What each database holds, read back through the server: the counts, then
# every row in the order of the keys the database gave.
tables="CLIENTES PRODUTOS TIPOPRODUTO MARCAS ORDEMSERVICO PECASMANUAL PECASESTOQUE"
isql() { ISC_USER=SYSDBA ISC_PASSWORD=plumtrees isql-fb -q "$host:$1"; }
counts() {
  { echo "set heading off;"
    for table in $tables; do echo "select '$table', count(*) from $table;"; done
  } | isql "$1" | awk 'NF == 2 {print $1, $2}'
}
rows() {
  { echo "set heading off;"
    for table in $tables; do echo "select * from $table order by 1;"; done
  } | isql "$1"
}
counts "$linux_target" >"$work/linux.counts"
counts "$windows_target" >"$work/windows.counts"
if [ "$(wc -l <"$work/linux.counts")" -ne 7 ] || ! cmp -s "$work/linux.counts" "$work/windows.counts"; then
  echo "the two databases hold different counts (Linux, then Windows):"
  paste "$work/linux.counts" "$work/windows.counts"
  failed=1
elif ! cmp -s <(rows "$linux_target") <(rows "$windows_target"); then
  echo "the two databases hold different rows:"
  diff <(rows "$linux_target") <(rows "$windows_target") | head -20
  failed=1
fi
# The same status lines, summary (less the seconds) and row errors; the
# client library file each loaded is its own.
output() { sed -E 's/\r$//; /^Report: /d; s/ *[0-9]+\.[0-9]{2}$//; s/^(Target: .*), client .*$/\1/' "$1"; }
# The Windows runner names the client beside it, where the users put it.
expected_client="client $(wine_side_windows_path "$programs/fbclient.dll")"
if ! sed 's/\r$//' "$work/windows.out" | grep '^Target: ' | grep -qiF -- "$expected_client"; then
  echo "the Windows runner's Target line does not name $expected_client:"
  grep '^Target: ' "$work/windows.out"
  failed=1
fi
for stream in out err; do
  if ! diff <(output "$work/linux.$stream") <(output "$work/windows.$stream") >"$work/$stream.diff"; then
    echo "the runners' lines on std$stream differ (Linux <, Windows >):"
    head -20 "$work/$stream.diff"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "rows per table, both runners (exit status $linux_status):" $(cat "$work/windows.counts")

# Texts beyond the ANSI code page.
unicode="$work/Oficina Sao Joao/UNICODE.MDB"
"$linux/tests/db_source/carrelo-unicode-source" "$unicode"
wine_side_run "$programs/carrelo-createdb.exe" --host "$host" "$utf8_target" >/dev/null
wine_side_run "$programs/carrelo-createdb.exe" --host "$host" --charset NONE "$none_target" >/dev/null
for target in "$utf8_target" "$none_target"; do
  name=$(basename "$target" .fdb)
  if ! CARRELO_SETTINGS=$(wine_side_windows_path "$CARRELO_SETTINGS") LC_ALL=pt_BR LANG=pt_BR \
      wine_side_run "$programs/carrelo-cli.exe" --host "$host" --report "$(wine_side_windows_path "$work/$name.html")" \
      "$(wine_side_unix_path "$unicode")" "$target" >"$work/$name.out" 2>"$work/$name.err"; then
    echo "the Windows runner failed on the Unicode texts into $name:"
    head -20 "$work/$name.err"
    failed=1
  fi
done
clients() {
  printf 'set heading off;\nselect CLI_NOME, CLI_END, CLI_COMPLEMENTO, CLI_BAIRRO from CLIENTES order by CLI_COD;\n' |
    ISC_USER=SYSDBA ISC_PASSWORD=plumtrees isql-fb -q -ch "$2" "$host:$1"
}
clients "$utf8_target" UTF8 >"$work/unicode-utf8.rows"
for text in 'Oficina € 10' 'Rua A – B' '“Fundos” ‘x’' 'Loja 中 𝄞'; do
  if ! grep -qF "$text" "$work/unicode-utf8.rows"; then
    echo "the UTF8 database lacks $text:"
    cat "$work/unicode-utf8.rows"
    failed=1
  fi
done
# Windows-1252 holds the Euro sign, the dash and the quotes; the Chinese
# becomes "?" and the character beyond U+FFFF "??" (Windows makes a "?" of
# each of its two UTF-16 halves), and the report says so.
clients "$none_target" NONE >"$work/unicode-none.rows"
for text in $'Oficina \x80 10' $'Rua A \x96 B' $'\x93Fundos\x94 \x91x\x92' 'Loja ? ??'; do
  if ! LC_ALL=C grep -qF "$text" "$work/unicode-none.rows"; then
    echo "the NONE database lacks Windows-1252's $text:"
    cat -v "$work/unicode-none.rows"
    failed=1
  fi
done
name=$(basename "$none_target" .fdb)
warning=$(grep -c '^cliente;1;Cliente 1;gravado com aviso;' "$work/$name.csv" || true)
if [ "$warning" != 1 ] || ! grep -qF 'bairro: ""Loja 中 𝄞"" na origem, gravado como ""Loja ? ??""' "$work/$name.csv" ||
    grep -qF 'nomecliente: ' "$work/$name.csv"; then
  echo "the NONE run's report does not list the client's lost characters alone:"
  cat "$work/$name.csv"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "the Windows runner carried every character into UTF8 and listed what NONE lost"
exit $failed
