# The viewer windows and the startup and About dialogs, with the launcher that
# starts other programs and the pictures these windows draw.
add_library(crateview_viewer_forms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/aboutfrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmfrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msgfrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/openentry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formlook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewerpictures.cpp
  ${PROJECT_SOURCE_DIR}/platform/desktop/desktopentry.cpp
  ${PROJECT_SOURCE_DIR}/platform/desktop/launcher.cpp
  ${PROJECT_SOURCE_DIR}/resources/msgview/msgview.qrc
  ${PROJECT_SOURCE_DIR}/resources/startup/startup.qrc
)
set_target_properties(crateview_viewer_forms PROPERTIES AUTOMOC ON AUTORCC ON)
target_include_directories(crateview_viewer_forms PUBLIC ${PROJECT_SOURCE_DIR})
# The About dialog names the version this build was made from.
target_compile_definitions(crateview_viewer_forms PRIVATE CRATEVIEW_VERSION="${PROJECT_VERSION}")
target_link_libraries(crateview_viewer_forms
  PUBLIC crateview_viewers crateview_platform_desktop Qt6::Widgets Qt6::Svg)
