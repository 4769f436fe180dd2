#!/usr/bin/env bash
# check_windows_zip.sh BUILD WORK OBJDUMP NAME PROGRAM.exe...
# Runs cpack in the Windows build BUILD and fails unless NAME.zip holds, in
# its folder NAME, exactly the programs and LEIA-ME.txt; every program a
# Windows program of the build's architecture (32-bit ones large-address-aware)
# that imports only Windows' own DLLs, so that it runs from the unpacked
# folder, and carries the version information Windows shows (the product, its
# version, what the program is in Portuguese; the window its icon);
# LEIA-ME.txt readable in Notepad (UTF-8 with its mark, CR LF).
set -euo pipefail
build=$1 work=$2 objdump=$3 name=$4
shift 4
programs=("$@")
here=$(cd "$(dirname "$0")" && pwd)
# NAME is carrelo-<version>-windows-<arch>; Windows' four numbers of 0.1 are 0.1.0.0.
version=$(sed -E 's/^carrelo-(.*)-windows-[^-]*$/\1/' <<<"$name")
version_numbers=$(awk -F. '{ printf "%d.%d.%d.%d", $1, $2, $3, $4 }' <<<"$version")
rm -rf "$work" && mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
zip="$work/$name.zip"
[ -f "$zip" ] || { echo "no $name.zip; cpack made:"; ls "$work"; exit 1; }

failed=0
fail() { echo "$*"; failed=1; }

mkdir "$work/unpacked"
python3 -m zipfile -e "$zip" "$work/unpacked"
expected=$(printf '%s\n' "${programs[@]}" LEIA-ME.txt | sed "s|^|$name/|" | sort)
actual=$(cd "$work/unpacked" && find . -type f | sed 's|^\./||' | sort)
if [ "$expected" != "$actual" ]; then
  fail "the zip holds:"$'\n'"$actual"$'\n'"instead of:"$'\n'"$expected"
fi

# Windows' own DLLs; anything else (the compiler's runtime above all) would
# have to travel beside the programs.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|msvcrt|ws2_32|uxtheme|shlwapi|version|imm32|winmm)\.dll$'
for program in "${programs[@]}"; do
  file="$work/unpacked/$name/$program"
  [ -f "$file" ] || continue
  headers=$("$objdump" -p "$file")
  case $name in
    *-x86)
      grep -q 'file format pei-i386' <<<"$headers" || fail "$program is not a 32-bit Windows program"
      grep -q 'large address aware' <<<"$headers" || fail "$program is not large-address-aware"
      ;;
    *-x64) grep -q 'file format pei-x86-64' <<<"$headers" || fail "$program is not a 64-bit Windows program" ;;
  esac
  while read -r dll; do
    grep -qiE "$system_dlls" <<<"$dll" || fail "$program needs $dll beside it"
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")

  if ! info=$(python3 "$here/version_info.py" "$file"); then
    fail "$program: $info"
    continue
  fi
  value() { sed -n "s/^$1=//p" <<<"$info"; }
  [ "$(value ProductName)" = Carrelo ] || fail "$program: product name '$(value ProductName)', not Carrelo"
  for field in ProductVersion FileVersion; do
    [ "$(value $field)" = "$version" ] || fail "$program: $field '$(value $field)', not $version"
  done
  [ "$(value FixedFileVersion)" = "$version_numbers" ] ||
    fail "$program: file version $(value FixedFileVersion), not $version_numbers"
  [ "$(value OriginalFilename)" = "$program" ] || fail "$program: original file name '$(value OriginalFilename)'"
  # Portuguese (Brazil), Unicode: Windows shows the texts as they are.
  [ "$(value Translation)" = 0x0416,1200 ] || fail "$program: translation $(value Translation), not 0x0416,1200"
  description=$(value FileDescription)
  case $description in
    "Carrelo – "*[ãçõé]*) ;;
    *) fail "$program: description '$description' is not the program's, in Portuguese" ;;
  esac
  if [ "$program" = carrelo.exe ] && [ "$(value Icons)" -lt 1 ]; then
    fail "carrelo.exe carries no icon"
  fi
  echo "$program: $description ($(value ProductName) $(value ProductVersion))"
done

readme="$work/unpacked/$name/LEIA-ME.txt"
if [ -f "$readme" ]; then
  [ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "LEIA-ME.txt has no UTF-8 byte order mark"
  lines=$(wc -l <"$readme")
  [ "$(grep -c $'\r$' "$readme")" -eq "$lines" ] || fail "LEIA-ME.txt has lines that do not end in CR LF"
  grep -qF 'Relatório da transferência: ' "$readme" || fail "LEIA-ME.txt does not say where the report goes"
fi
[ "$failed" -eq 0 ] && echo "$name.zip: ${programs[*]} LEIA-ME.txt"
exit $failed
