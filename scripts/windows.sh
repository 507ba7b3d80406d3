#!/usr/bin/env bash
# Builds Crateview for 64-bit Windows with mingw-w64 into build-windows/: the
# window (crateview.exe, with Qt's DLLs beside it) and crateview-cli.exe. It
# runs every test under Wine, starts the window once under Wine and Xvfb as a
# user would, and makes the zip and the installer:
#   build-windows/Crateview-VERSION-win64.zip
#   build-windows/Crateview-VERSION-setup.exe
# What Debian has only for Linux (Qt, ICU, libdeflate, GoogleTest) is built
# for Windows from Debian's own sources, at the versions the Linux build uses,
# once, into a cache outside the repository (CRATEVIEW_CACHE, by default
# ~/.cache/crateview).
#   scripts/windows.sh                  everything above
#   scripts/windows.sh --dependencies   only the libraries for Windows
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
cache=${CRATEVIEW_CACHE:-$HOME/.cache/crateview}
jobs=${JOBS:-$(nproc)}
host=x86_64-w64-mingw32
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# The same packages as every other build (their versions pin the Windows
# builds of the libraries), with the cross compiler, Wine and NSIS.
scripts/install-deps.sh

version_of() { dpkg-query -W -f='${Version}' "$1"; }
icu_version=$(version_of libicu-dev)
deflate_version=$(version_of libdeflate-dev)
gtest_version=$(version_of googletest)

# The source of a Debian package at one version, unpacked into $2.
debian_source() {
  local package=$1 version=$2 into=$3
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The suites the binaries come from, for sources.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $SUDO tee /etc/apt/sources.list.d/crateview-deb-src.sources >/dev/null
    else
      grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
        $SUDO tee /etc/apt/sources.list.d/crateview-deb-src.list >/dev/null
    fi
    $SUDO apt-get update -qq
  fi
  rm -rf "$into" && mkdir -p "$into"
  (cd "$into" && apt-get source -qq "$package=$version" >/dev/null)
}

mkdir -p "$cache"
toolchain=$source_dir/cmake/mingw-w64-x86_64.cmake
icu_prefix=$cache/mingw-icu-$icu_version
deflate_prefix=$cache/mingw-libdeflate-$deflate_version
gtest_prefix=$cache/mingw-googletest-$gtest_version

if [ ! -f "$icu_prefix/.done" ]; then
  echo "== ICU $icu_version for Windows (once)"
  work=$cache/work-icu
  debian_source icu "$icu_version" "$work"
  src=$(echo "$work"/icu-*/source)
  # ICU builds its data with its own tools, so they are built for this machine first.
  options=(--disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex)
  mkdir -p "$work/native" "$work/windows"
  (cd "$work/native" && "$src/configure" -q "${options[@]}" && make -s -j"$jobs")
  (cd "$work/windows" &&
    "$src/configure" -q --host=$host --with-cross-build="$work/native" "${options[@]}" --disable-tools \
      --enable-static --disable-shared --with-data-packaging=static --prefix="$icu_prefix" \
      CC=$host-gcc-posix CXX=$host-g++-posix &&
    make -s -j"$jobs" && mkdir -p "$icu_prefix/bin" && make -s install)
  # Static libraries for Windows carry an "s", and the whole data is installed
  # with the programs (lib/ holds a stub); CMake's FindICU looks for the plain names.
  cp "$icu_prefix/lib/libsicuuc.a" "$icu_prefix/lib/libicuuc.a"
  cp "$icu_prefix/lib/libsicuin.a" "$icu_prefix/lib/libicuin.a"
  cp "$icu_prefix/bin/sicudt.a" "$icu_prefix/lib/libicudt.a"
  touch "$icu_prefix/.done"
  rm -rf "$work"
fi

if [ ! -f "$deflate_prefix/.done" ]; then
  echo "== libdeflate $deflate_version for Windows (once)"
  work=$cache/work-libdeflate
  debian_source libdeflate "$deflate_version" "$work"
  src=$(echo "$work"/libdeflate-*/)
  make -s -C "$src" -j"$jobs" CC=$host-gcc-posix AR=$host-ar libdeflatestatic.lib
  mkdir -p "$deflate_prefix/lib/pkgconfig" "$deflate_prefix/include"
  cp "$src/libdeflatestatic.lib" "$deflate_prefix/lib/libdeflate.a"
  cp "$src/libdeflate.h" "$deflate_prefix/include/"
  cat > "$deflate_prefix/lib/pkgconfig/libdeflate.pc" <<PC
prefix=$deflate_prefix
Name: libdeflate
Description: DEFLATE, zlib and gzip, built for Windows
Version: ${deflate_version%%-*}
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
PC
  touch "$deflate_prefix/.done"
  rm -rf "$work"
fi

if [ ! -f "$gtest_prefix/.done" ]; then
  echo "== GoogleTest $gtest_version for Windows (once)"
  cmake -S /usr/src/googletest -B "$cache/work-googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$cache/work-googletest" -j"$jobs"
  cmake --install "$cache/work-googletest" >/dev/null
  touch "$gtest_prefix/.done"
  rm -rf "$cache/work-googletest"
fi

source scripts/windows-qt.sh
if [ "${1:-}" = --dependencies ]; then
  exit 0
fi

echo "== Build for Windows"
# A Wine of its own, made once and kept beside the build, runs what the build
# and the tests run; no display needed.
export WINEPREFIX=$PWD/build-windows/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p build-windows
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
# pkg-config finds only the libraries built for Windows.
export PKG_CONFIG_LIBDIR=$deflate_prefix/lib/pkgconfig
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_FIND_ROOT_PATH="$icu_prefix;$deflate_prefix;$gtest_prefix;$qt_prefix" -DICU_ROOT="$icu_prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCRATEVIEW_GUI=ON -DCRATEVIEW_WERROR=ON >/dev/null
cmake --build build-windows -j"$jobs"

echo "== Tests under Wine"
# The window's tests are built for Windows but not run here: under Wine many
# of them fail or hang on what Wine's windows do differently (docs/windows.md);
# `ctest --test-dir build-windows -L window` runs them. The smoke test below
# tries the window itself.
ctest --test-dir build-windows --output-on-failure -j"$jobs" -LE window

echo "== The window under Wine, as a user starts it"
tests/windows/smoke.sh build-windows

echo "== Zip and installer"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name=Crateview-$version-win64
stage=$PWD/build-windows/stage
rm -rf "$stage" && cmake --install build-windows --prefix "$stage/$name" >/dev/null
rm -f "build-windows/$name.zip"
(cd "$stage" && zip -qr9 "../$name.zip" "$name")
packaging/windows/filelists.sh "$stage/$name" "$stage/files.nsh" "$stage/unfiles.nsh"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage/$name" -DFILES="$stage/files.nsh" \
  -DUNFILES="$stage/unfiles.nsh" -DOUTFILE="$PWD/build-windows/Crateview-$version-setup.exe" \
  packaging/windows/crateview.nsi
tests/windows/installer.sh "build-windows/Crateview-$version-setup.exe"
ls -l "build-windows/$name.zip" "build-windows/Crateview-$version-setup.exe"
