# Installation layout and the Debian package (cmake --build build --target package).
include(GNUInstallDirs)
set(KV_SHARE ${CMAKE_INSTALL_DATADIR}/korvest)

install(TARGETS korvest korvest-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS scripts/korvest-launch.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME korvest-launch)
install(DIRECTORY data/schema/ DESTINATION ${KV_SHARE}/schema)
install(DIRECTORY reports/ DESTINATION ${KV_SHARE}/reports FILES_MATCHING PATTERN "*.html")
install(PROGRAMS scripts/server-setup.sh scripts/scheduled-backup.sh DESTINATION ${KV_SHARE}/scripts)
install(FILES scripts/korvest-backup.service scripts/korvest-backup.timer DESTINATION ${KV_SHARE}/scripts)
install(FILES packaging/korvest.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Register of an organisation's incoming and outgoing correspondence")
set(CPACK_PACKAGE_DESCRIPTION "Registration cards with server-issued numbers, resolutions, control of execution, executors, movement logs, electronic copies, journals, printed registers and a query navigator, over a Firebird 3 database (embedded on one workstation, a server for several).")
set(CPACK_PACKAGE_CONTACT "Korvest maintainers <korvest@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot see them: the embedded engine, the
# database tools the server set-up and backups use, Qt's Russian texts, and the
# authorities a mail server's certificate is checked against. The mail libraries are
# named too, though the library scan finds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, firebird3.0-utils, fonts-dejavu-core, qt6-translations-l10n, libgmime-3.0-0, libetpan20, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
include(CPack)
