#!/usr/bin/env bash
# Writes the installer's lists of what it installs and what its uninstaller
# removes, from the installed folder: NSIS needs each file named, so that the
# uninstaller deletes exactly these and leaves anything else in the folder.
#   filelists.sh STAGE FILES.nsh UNFILES.nsh
set -euo pipefail
stage=$1 files=$2 unfiles=$3
windows_path() { printf '%s' "${1//\//\\}"; }

{
  (cd "$stage" && find . -type d | sort) | while read -r dir; do
    dir=${dir#.}; dir=${dir#/}
    echo "SetOutPath \"\$INSTDIR${dir:+\\$(windows_path "$dir")}\""
    (cd "$stage/${dir:-.}" && find . -maxdepth 1 -type f | sort) | while read -r file; do
      echo "File \"$(cd "$stage" && pwd)/${dir:+$dir/}${file#./}\""
    done
  done
  echo "SetOutPath \"\$INSTDIR\""
} >"$files"

{
  (cd "$stage" && find . -type f | sort) | while read -r file; do
    echo "Delete \"\$INSTDIR\\$(windows_path "${file#./}")\""
  done
  # The deepest folders first, so each is empty when it is removed.
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
    echo "RMDir \"\$INSTDIR\\$(windows_path "${dir#./}")\""
  done
} >"$unfiles"
