# The Windows build as a folder to unpack and play from: the program, the
# README with the pages and the picture it links to, and the manual page as
# plain text. `cpack -G ZIP` in the build folder makes the zip.
install(TARGETS paddleball RUNTIME DESTINATION .)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
install(DIRECTORY doc/ DESTINATION doc)
include(cmake/manpage-text.cmake)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "paddleball-${PROJECT_VERSION}-windows-x64")
include(CPack)
