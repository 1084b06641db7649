# The program and its manual page as installed, and the Debian package made
# from the install tree with CPack: `cpack -G DEB` in a build folder.

install(TARGETS paddleball RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as Debian does it (gzip -9n: the
# best compression, and no file name or time stamp, so that the same page
# gives the same bytes). man finds a compressed page as it finds a plain one.
find_program(GZIP_EXECUTABLE gzip)
if(GZIP_EXECUTABLE)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/paddleball.6)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/doc/paddleball.6 ${page}
    COMMAND ${GZIP_EXECUTABLE} -9nf ${page}
    DEPENDS doc/paddleball.6
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(manual_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  install(FILES doc/paddleball.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

set(CPACK_PACKAGE_NAME paddleball)
set(CPACK_PACKAGE_VENDOR "paddleball developers")
set(CPACK_PACKAGE_CONTACT "paddleball developers <dev@paddleball.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)

# The game in /usr/bin, on every user's PATH (root's too, which /usr/games is
# not on), and its manual page in /usr/share/man/man6.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # paddleball_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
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
