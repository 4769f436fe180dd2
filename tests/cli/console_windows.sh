#!/usr/bin/env bash
# console_windows.sh CARRELO-CLI.exe CARRELO-CREATEDB.exe
# In a console (Wine gives one to a program on a terminal: CARRELO_WINE_CONSOLE=1)
# the runner and the creation tool show their accents, whatever the console's
# code page: a wrong option with an accent comes back in their error as typed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failed=0
for program in "$@"; do
  # Wine draws its console on the terminal with escape sequences between the words.
  shown=$("$here/../../scripts/wine-run" "$program" --opção 2>&1 | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g')
  if ! grep -qF -- "unknown option" <<<"$shown" || ! grep -qF -- "--opção" <<<"$shown"; then
    echo "$(basename "$program"): the console showed:"; echo "$shown" | head -5
    failed=1
  fi
done
exit $failed
