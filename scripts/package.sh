#!/usr/bin/env bash
# Builds the Debian package: a Release build with Debian's hardening flags in
# build-package/, then cpack. Prints the path of the .deb on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# Debian's flags for a package, without debugging information (cpack strips
# the programs anyway) and without the warning about __DATE__, which the About
# dialog shows on purpose.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP='-g -O2' DEB_CXXFLAGS_MAINT_STRIP='-g -O2' \
  DEB_CPPFLAGS_MAINT_STRIP=-Wdate-time dpkg-buildflags --export=sh)"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRATEVIEW_TESTS=OFF \
  -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/*.deb
(cd build-package && cpack >/dev/null)
ls "$PWD"/build-package/*.deb
