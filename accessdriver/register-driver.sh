#!/usr/bin/env bash
# Registers the Carrelo Access ODBC driver with unixODBC under the name
# "Microsoft Access Driver (*.mdb)", the name the program connects with.
#
#   register-driver.sh /absolute/path/to/libcarrelo-access-odbc.so
#
# It writes to the driver list that `odbcinst -j` names (/etc/odbcinst.ini, or
# $ODBCSYSINI/$ODBCINSTINI when those are set), so it needs write access there
# (root for /etc). Running it again updates the registered path.
set -euo pipefail

name="Microsoft Access Driver (*.mdb)"
if [ $# -ne 1 ]; then
  echo "usage: $0 /absolute/path/to/libcarrelo-access-odbc.so" >&2
  exit 2
fi
library=$1
case "$library" in
  /*) ;;
  *) library="$(cd "$(dirname "$library")" && pwd)/$(basename "$library")" ;;
esac
if [ ! -f "$library" ]; then
  echo "register-driver: no driver library at $library" >&2
  exit 1
fi
if ! command -v odbcinst >/dev/null 2>&1; then
  echo "register-driver: odbcinst not found (Debian package odbcinst)" >&2
  exit 1
fi

# Drop an earlier registration first, so the path is replaced, not kept.
if odbcinst -q -d -n "$name" >/dev/null 2>&1; then
  odbcinst -u -d -n "$name" >/dev/null 2>&1 || true
fi
odbcinst -i -d -r >/dev/null <<INI
[$name]
Description = Carrelo Access ODBC driver (read-only .mdb)
Driver = $library
INI
echo "register-driver: \"$name\" -> $library"
