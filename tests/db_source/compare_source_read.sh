#!/usr/bin/env bash
# compare_source_read.sh LINUX_BUILD WINDOWS_DUMP.exe WORK_FOLDER
# Generates a workshop with the Linux build, reads its six tables with the
# Linux source dump and with the Windows one under Wine (odbc32.dll, which Wine
# hands to the machine's unixODBC and so to the Access driver of the Linux
# build), and fails unless both print the same rows in the same order and the
# same texts. Wine runs as a Brazilian user of a Latin-1 system, the Windows
# build's ANSI code page Windows-1252: both builds read the texts wide
# (SQL_C_WCHAR), so a second file, whose texts hold the Euro sign, an en dash,
# curly quotes and characters that no 8-bit code page has, reads the same too.
set -euo pipefail
linux=$1 windows_dump=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
wine_side_scripts="$here/../../scripts"
# shellcheck source=../support/wine_side.sh
. "$here/../support/wine_side.sh"
# Under the 32-bit Wine the work folder is inside its root (wine_side.sh).
rm -rf "$work"
work=$(wine_side_folder "$work")
rm -rf "$work" && mkdir -p "$work"

export ODBCSYSINI="$linux/odbc" ODBCINSTINI=odbcinst.ini LC_ALL=pt_BR.UTF-8 LANG=pt_BR.UTF-8
export CARRELO_SETTINGS="$work/carrelo.ini"
# A path with blanks. Not with accents: the Windows build hands the path to
# odbc32.dll in the ANSI code page, as Microsoft's driver takes it, but Wine
# passes those bytes unchanged to a Linux driver that takes UTF-8 names.
source="$work/Oficina Sao Joao/TAROVE.MDB"
mkdir -p "$(dirname "$source")"
"$linux/testkit/carrelo-workshop" --size small --seed 7 "$source" >/dev/null
"$linux/tests/db_source/carrelo-source-dump" "$source" >"$work/linux.txt"
# The .mdb path stays a Linux one: the Linux driver behind unixODBC opens it.
# Standard output in text mode on Windows: each line ends in CR LF.
CARRELO_SETTINGS=$(wine_side_windows_path "$CARRELO_SETTINGS") LC_ALL=pt_BR LANG=pt_BR \
  wine_side_run "$windows_dump" "$(wine_side_unix_path "$source")" |
  sed 's/\r$//' >"$work/windows.txt"

# The texts beyond the code pages, through odbc32.dll as through unixODBC.
unicode="$work/Oficina Sao Joao/UNICODE.MDB"
"$linux/tests/db_source/carrelo-unicode-source" "$unicode"
"$linux/tests/db_source/carrelo-source-dump" "$unicode" >"$work/linux-unicode.txt"
CARRELO_SETTINGS=$(wine_side_windows_path "$CARRELO_SETTINGS") LC_ALL=pt_BR LANG=pt_BR \
  wine_side_run "$windows_dump" "$(wine_side_unix_path "$unicode")" |
  sed 's/\r$//' >"$work/windows-unicode.txt"
for text in 'Oficina € 10' 'Rua A – B' '“Fundos” ‘x’' 'Loja 中 𝄞' 'Lúmen €'; do
  if ! grep -qF "$text" "$work/linux-unicode.txt"; then
    echo "the Linux dump lacks $text"
    exit 1
  fi
done
if ! cmp "$work/linux-unicode.txt" "$work/windows-unicode.txt"; then
  diff "$work/linux-unicode.txt" "$work/windows-unicode.txt" | head -20
  exit 1
fi
echo "the Windows build read every character of the Unicode texts"

# The comparison is worth something only with accents in it.
accented=$(grep -c 'ção\|ões\|ê' "$work/linux.txt" || true)
if [ "$accented" -lt 100 ]; then
  echo "only $accented rows with accents in the Linux dump"
  exit 1
fi

grep '^#' "$work/linux.txt"
if ! cmp "$work/linux.txt" "$work/windows.txt"; then
  diff "$work/linux.txt" "$work/windows.txt" | head -20
  exit 1
fi
echo "the Windows build read the same $(awk '/^# /{n+=$3} END{print n}' "$work/windows.txt") rows as the Linux build"
