# Installation of the desktop program and the command-line tool beside their executables: the
# desktop entry of the document type "Vektrum.Document", its MIME type (no file extension mapped
# to it), the icons, the software-centre metadata, the manual pages made from the programs'
# --help, the bash completion of vektrum-cli and the user manual.
# (The executables themselves are installed by src/gui/shell and src/cli.)
include(GNUInstallDirs)

set(VEKTRUM_METAINFO ${PROJECT_SOURCE_DIR}/resources/com.brolvik.vektrum.metainfo.xml)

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
install(FILES ${VEKTRUM_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/vektrum-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The program shows the manual from its own resources; the copy here is for reading without it.
install(FILES ${PROJECT_SOURCE_DIR}/resources/help/index.html ${PROJECT_SOURCE_DIR}/resources/help/help.css
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vektrum/html)

# Manual pages, made at build time by help2man from each program's --help and --version, so that
# they always list the options the program has. Compressed as Debian ships them.
find_program(VEKTRUM_HELP2MAN help2man)
find_program(VEKTRUM_GZIP gzip)
if(VEKTRUM_HELP2MAN AND VEKTRUM_GZIP)
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  set(man_pages)
  foreach(program vektrum vektrum-cli)
    # The page's name line and the sections --help has no place for come from PROGRAM.h2m.
    set(include_file ${PROJECT_SOURCE_DIR}/resources/man/${program}.h2m)
    add_custom_command(
      OUTPUT ${man_dir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${VEKTRUM_HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --include=${include_file}
              --output=${man_dir}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${VEKTRUM_GZIP} -9 -n -f -k ${man_dir}/${program}.1
      DEPENDS ${program} ${include_file}
      COMMENT "Manual page ${program}(1)"
      VERBATIM)
    list(APPEND man_pages ${man_dir}/${program}.1.gz)
  endforeach()
  add_custom_target(vektrum_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man or gzip not found: no manual pages")
endif()

# Refresh the desktop's caches when installing straight into the system. Not into a staging
# tree (DESTDIR, which CPack sets too): in a package the caches are the packaging system's
# business (Debian's dpkg triggers refresh them when a package adds or removes files there).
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
