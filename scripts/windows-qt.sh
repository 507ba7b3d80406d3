# Qt for Windows: qtbase at the version of Debian's Qt, cross-built with
# mingw-w64 from Debian's source package, with only what the program and its
# tests use. Sourced by scripts/windows.sh, whose cache, jobs, host and
# debian_source it uses; it sets qt_prefix. The build takes about half an hour
# on two cores, so it is done once into a prefix keyed by the versions and the
# options, and skipped while that prefix is complete.

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

# Debian's own Qt serves as the host Qt: its moc, rcc and uic run here.
qt_options=(
  -release -shared
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-glib -no-feature-vulkan
  -no-feature-sql -no-feature-network -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
)
qt_key=$(printf '%s ' "$qt_version" "${qt_options[@]}" | sha1sum | cut -c1-10)
qt_prefix=$cache/mingw-qt-${qt_version%%+*}-$qt_key

if [ ! -f "$qt_prefix/.done" ]; then
  echo "== Qt $qt_version for Windows (once, about half an hour)"
  qt_work=$cache/work-qt
  rm -rf "$qt_work" "$qt_prefix"
  mkdir -p "$qt_work"
  cat > "$qt_work/toolchain.cmake" <<CMAKE
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $qt_prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
CMAKE

  debian_source qt6-base "$qt_version" "$qt_work/base-source"
  base_src=$(echo "$qt_work"/base-source/qt6-base-*/)
  mkdir -p "$qt_work/base-build"
  # Debian's source leaves out the Wintab headers (their licence), which the
  # Windows platform plugin needs for tablet input; the program takes none.
  (cd "$qt_work/base-build" &&
    "$base_src/configure" -prefix "$qt_prefix" -xplatform win32-g++ -qt-host-path /usr "${qt_options[@]}" \
      -no-feature-tabletevent -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt_work/toolchain.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$qt_work/configure.log" 2>&1 ||
    { tail -40 "$qt_work/configure.log"; exit 1; })
  cmake --build "$qt_work/base-build" -j"$jobs" >"$qt_work/build.log" 2>&1 ||
    { tail -60 "$qt_work/build.log"; exit 1; }
  cmake --install "$qt_work/base-build" >/dev/null

  touch "$qt_prefix/.done"
  rm -rf "$qt_work"
fi
