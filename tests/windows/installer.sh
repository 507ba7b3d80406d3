#!/usr/bin/env bash
# Installs Crateview with its installer under Wine, silently, once for the
# current user and once for all users, checks what each installation leaves
# (the programs, the Start-menu entry, "Open with Crateview" for .dat files
# beside the game's own association), then uninstalls it and checks that
# nothing of it is left.
#   tests/windows/installer.sh SETUP.EXE
# Wine runs in a prefix of its own below the build folder.
set -euo pipefail
setup=$(realpath "$1")
export WINEPREFIX=$(dirname "$setup")/wine-installer
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY

fail() { echo "installer: $*" >&2; exit 1; }
reg_has() { wine reg query "$1" ${2:+/v "$2"} >/dev/null 2>&1; }

rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver -w
user_profile=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData | grep -v /Public/ | head -1)

# The game's own association, which the installer must leave as it is.
wine reg add 'HKCU\Software\Classes\.dat' /ve /d FalloutGame.dat /f >/dev/null 2>&1

for mode in CurrentUser AllUsers; do
  if [ $mode = CurrentUser ]; then
    root=HKCU
    folder=$user_profile/Local/Programs/Crateview
    menu=$user_profile/Roaming/Microsoft/Windows/Start\ Menu/Programs/Crateview.lnk
  else
    root=HKLM
    folder=$WINEPREFIX/drive_c/Program\ Files/Crateview
    menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Crateview.lnk
  fi
  wine "$setup" /S /$mode >/dev/null 2>&1
  wineserver -w
  for file in crateview.exe crateview-cli.exe Qt6Widgets.dll platforms/qwindows.dll uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$mode: $file was not installed in $folder"
  done
  [ -f "$menu" ] || fail "$mode: no Start-menu entry"
  reg_has "$root\\Software\\Classes\\.dat\\OpenWithProgids" Crateview.dat || fail "$mode: .dat does not offer Crateview"
  reg_has "$root\\Software\\Classes\\Crateview.dat\\shell\\open\\command" || fail "$mode: no command to open a .dat"
  reg_has "$root\\Software\\Classes\\SystemFileAssociations\\.dat\\shell\\Crateview" || fail "$mode: no \"Open with Crateview\""
  reg_has "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Crateview" || fail "$mode: no uninstall entry"
  wine reg query 'HKCU\Software\Classes\.dat' /ve 2>/dev/null | grep -q FalloutGame.dat ||
    fail "$mode: the game's association of .dat was changed"
  # A file of the user's own in the folder outlives the uninstall.
  echo keep >"$folder/notes.txt"

  wine "$folder/uninstall.exe" /S /$mode >/dev/null 2>&1
  wineserver -w
  [ ! -e "$folder/crateview.exe" ] && [ ! -e "$folder/platforms" ] || fail "$mode: the uninstall left program files"
  [ -f "$folder/notes.txt" ] || fail "$mode: the uninstall removed a file it did not install"
  [ ! -e "$menu" ] || fail "$mode: the uninstall left the Start-menu entry"
  ! reg_has "$root\\Software\\Classes\\Crateview.dat" || fail "$mode: the uninstall left the program's file type"
  ! reg_has "$root\\Software\\Classes\\.dat\\OpenWithProgids" Crateview.dat || fail "$mode: the uninstall left Open with"
  ! reg_has "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Crateview" || fail "$mode: the uninstall left its entry"
  wine reg query 'HKCU\Software\Classes\.dat' /ve 2>/dev/null | grep -q FalloutGame.dat ||
    fail "$mode: the uninstall changed the game's association of .dat"
  rm -rf "$folder"
  echo "installer: $mode install and uninstall as expected"
done
