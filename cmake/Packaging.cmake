# Installation layout and the Debian package (scripts/build.sh package).
include(GNUInstallDirs)
set(KV_SHARE ${CMAKE_INSTALL_DATADIR}/korvest)
set(KV_DOC ${CMAKE_INSTALL_DATADIR}/doc/korvest)

# Who answers for the package: the organisation that builds it puts itself here
# (KV_PACKAGE_MAINTAINER="Name <address>" scripts/build.sh package, or -D at configure time).
if(DEFINED ENV{KV_PACKAGE_MAINTAINER} AND NOT "$ENV{KV_PACKAGE_MAINTAINER}" STREQUAL "")
  set(KV_PACKAGE_MAINTAINER "$ENV{KV_PACKAGE_MAINTAINER}" CACHE STRING "Maintainer of the Debian package" FORCE)
endif()
set(KV_PACKAGE_MAINTAINER "Korvest maintainers <korvest@example.org>" CACHE STRING "Maintainer of the Debian package")

install(TARGETS korvest korvest-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/schema/ DESTINATION ${KV_SHARE}/schema)
install(DIRECTORY reports/ DESTINATION ${KV_SHARE}/reports FILES_MATCHING PATTERN "*.html")
install(PROGRAMS scripts/server-setup.sh scripts/scheduled-backup.sh DESTINATION ${KV_SHARE}/scripts)
install(FILES scripts/korvest-backup.service scripts/korvest-backup.timer DESTINATION ${KV_SHARE}/scripts)
install(FILES packaging/korvest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The manual pages, made from each program's --help and packaging/<program>.h2m (run here with no display, as an
# administrator over ssh would), and the
# changelog, compressed as Debian keeps them. Made with the programs, so the package
# always carries the help text of the build it holds.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(KV_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(packaging/changelog.in ${KV_PACKAGING_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${KV_PACKAGING_OUT}/changelog.gz
  COMMAND ${GZIP} -9nkf ${KV_PACKAGING_OUT}/changelog
  DEPENDS ${KV_PACKAGING_OUT}/changelog VERBATIM)
set(KV_PACKAGING_FILES ${KV_PACKAGING_OUT}/changelog.gz)
if(HELP2MAN)
  foreach(program korvest korvest-demo)
    set(page ${KV_PACKAGING_OUT}/${program}.1)
    add_custom_command(OUTPUT ${page}.gz
      # (A sanitized build's program would fail the step on the leak check at its exit.)
      COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0
              ${HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
              --include=${CMAKE_SOURCE_DIR}/packaging/${program}.h2m --section=1 --output=${page}
              $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9n -f ${page}
      DEPENDS ${program} ${CMAKE_SOURCE_DIR}/packaging/${program}.h2m VERBATIM)
    list(APPEND KV_PACKAGING_FILES ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "help2man is missing (scripts/install-deps.sh installs it): the package will lack manual pages")
endif()
add_custom_target(korvest-packaging-files ALL DEPENDS ${KV_PACKAGING_FILES})
install(FILES ${KV_PACKAGING_OUT}/changelog.gz packaging/copyright DESTINATION ${KV_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first line is the synopsis; the rest is wrapped as Debian's control files want it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "register of an organisation's correspondence
Registration cards with server-issued numbers, resolutions, control of
execution, executors, movement logs, electronic copies, journals, printed
registers and a query navigator, over a Firebird 3 database (embedded on one
workstation, a server for several).")
set(CPACK_PACKAGE_CONTACT "${KV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot see them: the embedded engine, the
# database tools the server set-up and backups use, Qt's Russian texts, and the
# authorities a mail server's certificate is checked against. The mail libraries are
# named too, though the library scan finds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, firebird3.0-utils, fonts-dejavu-core, qt6-translations-l10n, libgmime-3.0-0, libetpan20, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
include(CPack)
