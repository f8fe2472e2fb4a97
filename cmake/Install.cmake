# Installation of the desktop program beside its executable: the desktop entry of the document
# type "Vektrum.Document", its MIME type (no file extension mapped to it) and the program's icon.
# (The executable itself is installed by src/gui/shell; the manual is bundled into it.)
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/resources/vektrum.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/vektrum-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vektrum.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vektrum-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vektrum.png)
endforeach()

# Refresh the desktop's caches when installing straight into the system (not into a DESTDIR
# staging tree, where packaging tools run them).
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    find_program(VEKTRUM_UPDATE_MIME update-mime-database)
    if(VEKTRUM_UPDATE_MIME)
      execute_process(COMMAND ${VEKTRUM_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/share/mime" RESULT_VARIABLE _r OUTPUT_QUIET ERROR_QUIET)
    endif()
    find_program(VEKTRUM_UPDATE_DESKTOP update-desktop-database)
    if(VEKTRUM_UPDATE_DESKTOP)
      execute_process(COMMAND ${VEKTRUM_UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/share/applications" OUTPUT_QUIET ERROR_QUIET)
    endif()
  endif()
]])
