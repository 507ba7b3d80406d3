# Runs at the end of `cmake --install`. The file manager learns of new MIME
# types, menu entries and icons through caches, so they are refreshed here for
# the prefix just installed to. A staged install (DESTDIR, which cpack uses as
# well) is left alone: the package manager's triggers refresh the same caches
# on the target system, and generated caches must not end up in a package.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${crateview_datadir}")
  set(datadir "${crateview_datadir}")
else()
  set(datadir "${CMAKE_INSTALL_PREFIX}/${crateview_datadir}")
endif()

function(refresh what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "Could not refresh ${what} (${ARGN}); the file manager may not offer Crateview for .dat files until it is refreshed.")
  endif()
endfunction()

find_program(update_mime update-mime-database)
if(update_mime)
  message(STATUS "Refreshing: ${datadir}/mime")
  refresh("the MIME database" ${update_mime} "${datadir}/mime")
endif()
find_program(update_desktop update-desktop-database)
if(update_desktop)
  message(STATUS "Refreshing: ${datadir}/applications")
  refresh("the desktop entries' MIME cache" ${update_desktop} -q "${datadir}/applications")
endif()
# Without a cache the theme's folders are read directly; a cache that exists
# must be renewed, or the new icon stays hidden behind it.
find_program(update_icons gtk-update-icon-cache)
if(update_icons AND EXISTS "${datadir}/icons/hicolor/icon-theme.cache")
  message(STATUS "Refreshing: ${datadir}/icons/hicolor")
  refresh("the icon cache" ${update_icons} -q -t -f "${datadir}/icons/hicolor")
endif()
