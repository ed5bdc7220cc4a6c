#!/usr/bin/env bash
# The Windows build under Wine, for `make test`: rebuilds what `make windows`
# made (the program, its tests, the zip and the installer), runs the unit
# and window tests as Windows programs, then the real program from the zip
# (e2e.sh). Where `make windows` has never been run it says so and skips.
set -euo pipefail
ICI=$(cd "$1" && pwd)
QT=${XDG_CACHE_HOME:-$HOME/.cache}/glanette/qt-6.4.2-mingw
if [[ ! -f $QT/.fini || ! -f $ICI/build/windows/obj/build.ninja ]] || ! command -v wine >/dev/null ||
  ! command -v makensis >/dev/null; then
  echo "skipped: no Windows toolchain (make windows builds it)"
  exit 77
fi
bash "$ICI/scripts/windows" >/dev/null
source "$ICI/tests/windows/wine.sh"
ctest --test-dir "$ICI/build/windows/obj" --output-on-failure
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$ICI/build/windows/obj/CMakeCache.txt")
bash "$ICI/tests/windows/e2e.sh" "$ICI/build/windows/glanette-$version-windows-x64.zip" \
  "$ICI/build/windows/obj/tests/windows/proprietaire_windows.exe" \
  "$ICI/build/windows/glanette-$version-windows-x64-installation.exe"
