# Sourced: the Wine session of the Windows tests. A Wine prefix and a home of
# their own under build/windows, never the user's ~/.wine nor the user's
# Documents, and the Qt and MinGW libraries found on WINEPATH. Sets QT_WINDOWS.
# Sourced after ICI (the source tree) is set.
QT_WINDOWS=${XDG_CACHE_HOME:-$HOME/.cache}/glanette/qt-6.4.2-mingw
export HOME="$ICI/build/windows/maison"
export WINEPREFIX="$ICI/build/windows/wine"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
runtime_mingw=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
WINEPATH="$(winepath -w "$QT_WINDOWS/bin");$(winepath -w "$runtime_mingw");$(winepath -w /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
# Wine turns the command line and the file names from the Unix side's
# encoding: UTF-8, so that any name passes. Windows' code page stays 1252.
if locale -a 2>/dev/null | grep -qix 'fr_FR.utf8'; then export LC_ALL=fr_FR.UTF-8; else export LC_ALL=C.UTF-8; fi
