# Sourced by the test scripts that run Windows programs of a cross build.
# Which Wine runs them, and how their files are named on each side:
# - the 64-bit build runs under this machine's wine64 (scripts/wine-run),
#   which sees this machine's files: Z:\ is its /;
# - the users' 32-bit build runs under the 32-bit Wine of ../shared/wine32
#   (scripts/wine32-run) when CARRELO_WINE32_DIR names its folder: that Wine
#   sees only its i386 root, so the files a run shares with the Windows
#   programs live under the root (wine_side_folder), and the root's Linux
#   side (its unixODBC and Access driver) names them from the root's /.
# Needs `wine_side_scripts` set to the repository's scripts folder.
if [ -n "${CARRELO_WINE32_DIR:-}" ]; then
  wine_side_root="$CARRELO_WINE32_DIR/root"
  wine_side_run() { "$wine_side_scripts/wine32-run" "$@"; }
else
  wine_side_root=""
  wine_side_run() { "$wine_side_scripts/wine-run" "$@"; }
fi
# A folder both sides reach, for the host folder $1 (the same folder for wine64).
wine_side_folder() { echo "$wine_side_root$1"; }
# A host path as the Windows program names it: Z:\... with backslashes.
wine_side_windows_path() { local p=${1#"$wine_side_root"}; echo "Z:${p//\//\\}"; }
# A host path as the Linux side behind the Windows program names it (the
# Access driver reached through odbc32.dll takes the root's Unix path).
wine_side_unix_path() { echo "${1#"$wine_side_root"}"; }
# The Wine prefix's folder on the host (its drive_c is C:\).
if [ -n "$wine_side_root" ]; then
  wine_side_prefix="$wine_side_root/root/pfx32"
else
  wine_side_prefix="${WINEPREFIX:-}"
fi
# wine_side_run_in FOLDER PROGRAM ARGS...: runs with FOLDER (a host path the
# Windows side reaches) as the working folder.
wine_side_run_in() {
  local folder=$1; shift
  if [ -n "$wine_side_root" ]; then
    CARRELO_WINE32_CWD=$(wine_side_unix_path "$folder") wine_side_run "$@"
  else
    (cd "$folder" && wine_side_run "$@")
  fi
}
