# terminfo, the terminal database the platform layer reads its key and screen
# strings from, as the target paddleball_terminfo.
#
# pkg-config's tinfo module links libtinfo alone; without pkg-config, CMake's
# own FindCurses finds the same library through ncurses (which pulls tinfo
# in), so the game builds with nothing but CMake, a compiler, make and the
# ncurses development files.
add_library(paddleball_terminfo INTERFACE)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(TINFO QUIET IMPORTED_TARGET tinfo)
endif()
if(TINFO_FOUND)
  target_link_libraries(paddleball_terminfo INTERFACE PkgConfig::TINFO)
else()
  set(CURSES_NEED_NCURSES TRUE)
  find_package(Curses REQUIRED)
  message(STATUS "terminfo through FindCurses: ${CURSES_LIBRARIES}")
  target_include_directories(paddleball_terminfo INTERFACE ${CURSES_INCLUDE_DIRS})
  target_link_libraries(paddleball_terminfo INTERFACE ${CURSES_LIBRARIES})
endif()
