# The program, its manual page and its desktop files as installed, and the
# Debian package made from the install tree with CPack: `cpack -G DEB` in a
# build folder.
#
# `cmake --install` puts the game in PREFIX/bin (CMAKE_INSTALL_BINDIR), its
# page in PREFIX/share/man/man6, and its menu entry, icons and AppStream
# metadata under PREFIX/share. The Debian package is laid out as Debian keeps
# a game: the program in /usr/games, the page in /usr/share/man/man6, the
# desktop files under /usr/share, and the copyright, changelog and README in
# /usr/share/doc/paddleball/. Its files are the install component "deb",
# which a plain install leaves out.
install(TARGETS paddleball RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
include(cmake/ManualPage.cmake)
set(CPACK_PACKAGE_CONTACT "paddleball developers <dev@paddleball.invalid>")
include(cmake/DebianDocs.cmake)
include(cmake/Desktop.cmake)

# Manual pages and changelogs are installed compressed, as Debian does it
# (gzip -9n: the best compression, and no file name or time stamp, so that
# the same page gives the same bytes). man finds a compressed page as it finds
# a plain one.
find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/paddleball.6)
  set(changelog ${paddleball_debian_docs}/gz/changelog)
  set(readme ${paddleball_debian_docs}/gz/README.md)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${paddleball_manual_page} ${page}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${page}
    DEPENDS ${paddleball_manual_page}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${paddleball_debian_docs}/changelog ${changelog}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${changelog}
    DEPENDS ${paddleball_debian_docs}/changelog
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_command(
    OUTPUT ${readme}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${readme}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${readme}
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md
    COMMENT "Compressing the README"
    VERBATIM)
  add_custom_target(manual_page ALL DEPENDS ${page}.gz ${changelog}.gz ${readme}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${page}.gz DESTINATION share/man/man6 COMPONENT deb EXCLUDE_FROM_ALL)
  install(FILES ${changelog}.gz ${readme}.gz DESTINATION share/doc/paddleball COMPONENT deb
          EXCLUDE_FROM_ALL)
else()
  install(FILES ${paddleball_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(TARGETS paddleball RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
# Stripped as Debian's own tools strip a program (dh_strip): its symbols, and
# the compiler's version string (.comment) and the .note section, which a
# plain strip keeps.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/paddleball\"
                              COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${paddleball_debian_docs}/copyright DESTINATION share/doc/paddleball COMPONENT deb
        EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME paddleball)
set(CPACK_PACKAGE_VENDOR "paddleball developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL deb)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)  # one package: paddleball
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # paddleball_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)  # the package's members, as Debian's are
# The first line of the package's description is the summary above.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Keep a ball in play with a one-character paddle, moved with the Up and\n"
       "Down arrow keys, on a board of characters redrawn once per tick. It plays\n"
       "in every common terminal and always gives the terminal back as it was.")
# The Depends line is worked out from the libraries the program links
# (dpkg-shlibdeps, from dpkg-dev), so it names what this build really needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
