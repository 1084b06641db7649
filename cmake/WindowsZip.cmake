# The Windows build as a folder to unpack and play from: the program, the
# README with the pages and the picture it links to, and the manual page as
# plain text. `cpack -G ZIP` in the build folder makes the zip.
install(TARGETS paddleball RUNTIME DESTINATION .)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
install(DIRECTORY doc/ DESTINATION doc)
include(cmake/manpage-text.cmake)
# MinGW-w64's runtime and its threads library are linked into the program,
# and their licences ask for their notices to go with it. Debian's package
# keeps them in one file; a build elsewhere (MSVC) links none of them.
find_file(PADDLEBALL_MINGW_COPYRIGHT copyright PATHS /usr/share/doc/mingw-w64-x86-64-dev
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(MINGW AND PADDLEBALL_MINGW_COPYRIGHT)
  install(FILES ${PADDLEBALL_MINGW_COPYRIGHT} DESTINATION . RENAME mingw-w64-LICENSE.txt)
elseif(MINGW)
  message(WARNING "MinGW-w64's copyright file was not found: the zip goes without its notice")
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "paddleball-${PROJECT_VERSION}-windows-x64")
include(CPack)
