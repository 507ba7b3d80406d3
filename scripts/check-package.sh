#!/usr/bin/env bash
# Checks a Crateview .deb: it holds exactly the files an installation needs;
# the desktop entry, the MIME type and the icons agree with each other and are
# valid; the packaged programs run; its dependencies can be met here; dpkg
# installs and removes it cleanly in a throwaway root; lintian finds nothing.
set -euo pipefail
deb="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}
skipped() { echo "package check: $1 is not installed, skipping its check"; }

sizes=(16 24 32 48 64 128 256)
expected=(
  usr/bin/crateview
  usr/bin/crateview-cli
  usr/share/applications/crateview.desktop
  usr/share/mime/packages/crateview.xml
  usr/share/icons/hicolor/scalable/apps/crateview.svg
  usr/share/man/man1/crateview.1.gz
  usr/share/man/man1/crateview-cli.1.gz
  usr/share/doc/crateview/copyright
  usr/share/doc/crateview/changelog.gz
)
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/crateview.png"); done
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/contents"
diff -u "$work/expected" "$work/contents" || fail "the package's files differ from the expected list (-: missing, +: unexpected)"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
desktop="$share/applications/crateview.desktop"

# The menu entry starts the packaged program with the one file the file manager
# passes, under the packaged icon, for the type the MIME file defines.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "crateview.desktop is not a valid desktop entry"
else
  skipped desktop-file-validate
fi
exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
[ "$exec_line" = "crateview %f" ] || fail "Exec is '$exec_line', not 'crateview %f'"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
[ "$icon" = crateview ] || fail "Icon is '$icon', not the packaged icon crateview"
mime_type="$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$share/mime/packages/crateview.xml")"
[ -n "$mime_type" ] || fail "crateview.xml defines no MIME type"
grep -q "^MimeType=\(.*;\)\?${mime_type};" "$desktop" || fail "crateview.desktop does not offer itself for $mime_type"

# The MIME database compiles the type, and matches *.dat without regard to case
# (a glob flagged :cs would miss MASTER.DAT).
if command -v update-mime-database >/dev/null; then
  update-mime-database "$share/mime" >"$work/mime.log" 2>&1 \
    || { cat "$work/mime.log"; fail "update-mime-database refused crateview.xml"; }
  globs="$(grep ":${mime_type}:" "$share/mime/globs2")"
  [ "$globs" = "50:${mime_type}:*.dat" ] || fail "the globs of $mime_type are not *.dat alone, case-insensitive: $globs"
else
  skipped update-mime-database
fi

if command -v identify >/dev/null; then
  for size in "${sizes[@]}"; do
    actual="$(identify -format '%wx%h' "$share/icons/hicolor/${size}x${size}/apps/crateview.png")"
    [ "$actual" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $actual"
  done
else
  skipped identify
fi

# The packaged (stripped, hardened) programs run: the window's libraries are
# all found, and the command line makes, fills and lists an archive.
! ldd "$root/usr/bin/crateview" | grep 'not found' || fail "crateview needs libraries that are not installed"
cli="$root/usr/bin/crateview-cli"
echo hello >"$work/readme.txt"
"$cli" create "$work/T.DAT" >/dev/null
"$cli" add "$work/T.DAT" --to text "$work/readme.txt" >/dev/null
"$cli" list "$work/T.DAT" | grep -q '^text\\readme.txt' || fail "the packaged crateview-cli did not list the file it added"

# The dependencies can be met on this system (a simulation: nothing changes).
if command -v apt-get >/dev/null; then
  apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt cannot install the package here"; }
else
  skipped apt-get
fi

# dpkg installs the package into an empty root and removes it without a trace.
dpkg_root="$work/dpkg"
mkdir -p "$dpkg_root"/var/lib/dpkg/{info,updates,triggers}
touch "$dpkg_root"/var/lib/dpkg/{status,available}
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(fakeroot dpkg --force-not-root); else as_root=(dpkg); fi
"${as_root[@]}" --root="$dpkg_root" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
[ -x "$dpkg_root/usr/bin/crateview" ] || fail "dpkg -i did not install crateview"
"${as_root[@]}" --root="$dpkg_root" -r crateview >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log"; fail "dpkg could not remove the package"; }
left="$(find "$dpkg_root" -path "$dpkg_root/var" -prune -o -mindepth 1 -print)"
[ -z "$left" ] || fail "dpkg -r left these behind: $left"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2) || fail "lintian found faults"
else
  skipped lintian
fi
echo "The package holds ${#expected[@]} files and passes its checks."
